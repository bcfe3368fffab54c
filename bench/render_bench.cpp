// The off-screen back end drawing N moving 64 x 64 sprites at 1280 x 720, sorting included, against
// SDL2's own sprite test (testsprite2, software renderer, off-screen video driver) with the same
// count and picture size, interleaved in one run. Both report milliseconds per frame.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/World.h"

namespace {

constexpr int kW = 1280, kH = 720, kSize = 64;
std::string g_testsprite, g_icon, g_bmp64;
std::map<int, double> g_ours, g_theirs;  // milliseconds per frame by sprite count

std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// testsprite2 and its icon, from the package's file list.
bool FindTestsprite() {
    std::string files = Shell("dpkg -L libsdl2-tests 2>/dev/null");
    size_t pos = 0;
    while (pos < files.size()) {
        size_t nl = files.find('\n', pos);
        if (nl == std::string::npos) nl = files.size();
        std::string line = files.substr(pos, nl - pos);
        pos = nl + 1;
        if (line.ends_with("/testsprite2")) g_testsprite = line;
        if (line.ends_with("/icon.bmp") && g_icon.empty()) g_icon = line;
    }
    return !g_testsprite.empty() && !g_icon.empty();
}

// The icon at twice its size (64 x 64), 32 bits; testsprite2 keys out its top-left colour, we use alpha.
dm::Bitmap MakePicture() {
    SDL_Surface* icon = SDL_LoadBMP(g_icon.c_str());
    if (!icon) {
        std::fprintf(stderr, "cannot read %s: %s\n", g_icon.c_str(), SDL_GetError());
        std::exit(1);
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(icon, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(icon);
    dm::Bitmap img(kSize, kSize);
    SDL_LockSurface(rgba);
    auto px = [&](int x, int y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        return dm::Rgba8{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], 255};
    };
    const dm::Rgba8 key = px(0, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            dm::Rgba8 c = px(x * rgba->w / kSize, y * rgba->h / kSize);
            img.Set(x, y, c == key ? dm::Rgba8{c.r, c.g, c.b, 0} : c);
        }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);

    // The same pixels as a BMP for testsprite2 (its key colour stays in the corner).
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            dm::Rgba8 c = img.At(x, y);
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
            row[x] = 0xff000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        }
    g_bmp64 =
        (std::filesystem::temp_directory_path() / ("dunmarrow_sprite64_" + std::to_string(getpid()) + ".bmp"))
            .string();
    SDL_SaveBMP(out, g_bmp64.c_str());
    SDL_FreeSurface(out);
    return img;
}

dm::SpriteLibrary g_lib;
const dm::Sprite* g_sprite = nullptr;

// Our side: a world with N sprite renderers that move and bounce like testsprite2's, at random orders.
void BM_Ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    dm::World world;
    auto& render = world.Service<dm::RenderService>();
    auto backend = std::make_unique<dm::SoftwareBackend>(kW, kH);
    render.SetBackend(std::move(backend));
    dm::SceneObject* camObj = world.CreateObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->localPosition = {0, 0, -10};
    auto* cam = camObj->AddComponent<dm::Camera>();
    cam->orthographicSize = 5;  // 72 pixels per unit: the 72-per-unit sprite is 64 pixels on screen
    const float halfW = cam->orthographicHalfWidth(), halfH = 5, size = 64.0f / 72.0f;
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> ux(-halfW, halfW - size), uy(-halfH, halfH - size), uv(-1, 1);
    std::uniform_int_distribution<int> order(0, 9);
    struct Mover {
        dm::SceneObject* obj;
        float vx, vy;
    };
    std::vector<Mover> movers;
    for (int i = 0; i < n; ++i) {
        dm::SceneObject* o = world.CreateObject("s");
        o->localPosition = {ux(rng), uy(rng), 0};
        auto* r = o->AddComponent<dm::SpriteRenderer>();
        r->sprite = g_sprite;
        r->sortingOrder = order(rng);
        movers.push_back({o, uv(rng) / 72.0f, uv(rng) / 72.0f});  // up to a pixel a frame, as there
    }
    size_t drawn = 0;
    for (auto _ : state) {
        for (auto& m : movers) {
            dm::Vec3 p = m.obj->localPosition;
            p.x += m.vx, p.y += m.vy;
            if (p.x < -halfW || p.x > halfW - size) m.vx = -m.vx;
            if (p.y < -halfH || p.y > halfH - size) m.vy = -m.vy;
            m.obj->localPosition = p;
        }
        world.StepFixed();
        drawn += render.lastDrawCount();
    }
    state.counters["sprites_drawn"] =
        benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kAvgIterations);
}

// testsprite2 prints its frame rate every five seconds; the second report is a warm steady state.
void BM_Testsprite2(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string log =
            (std::filesystem::temp_directory_path() / ("dunmarrow_ts2_" + std::to_string(getpid()) + ".log"))
                .string();
        pid_t pid = fork();
        if (pid == 0) {
            std::freopen(log.c_str(), "w", stderr);
            std::freopen("/dev/null", "w", stdout);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            std::string count = std::to_string(n);
            execl(g_testsprite.c_str(), g_testsprite.c_str(), "--renderer", "software", "--geometry",
                  "1280x720", count.c_str(), g_bmp64.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        double fps = 0;
        auto start = std::chrono::steady_clock::now();
        int reports = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30) && reports < 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            std::string text = Shell("cat '" + log + "'");
            reports = 0;
            for (size_t at = text.find("frames per second"); at != std::string::npos;
                 at = text.find("frames per second", at + 1)) {
                size_t b = text.rfind("INFO: ", at);
                if (b != std::string::npos) fps = std::atof(text.c_str() + b + 6);
                ++reports;
            }
        }
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        std::filesystem::remove(log);
        if (reports < 2 || fps <= 0) {
            state.SkipWithError("testsprite2 gave no frame rate");
            return;
        }
        state.SetIterationTime(1.0 / fps);
        g_theirs[n] = 1000.0 / fps;
    }
}

class Collect : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_name.function_name == "BM_Ours" && r.run_type == Run::RT_Iteration && !r.error_occurred)
                g_ours[std::stoi(r.run_name.args)] = r.GetAdjustedRealTime();  // in the run's unit: ms
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!FindTestsprite()) {
        std::fprintf(stderr, "testsprite2 not found: install libsdl2-tests\n");
        return 1;
    }
    g_sprite = g_lib.AddImage("icon64", MakePicture(), {0, 0}, 72);
    for (int n : {300, 1000, 5000}) {
        benchmark::RegisterBenchmark("BM_Ours", BM_Ours)->Arg(n)->Unit(benchmark::kMillisecond)->MinTime(2.0);
        benchmark::RegisterBenchmark("BM_Testsprite2", BM_Testsprite2)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::filesystem::remove(g_bmp64);
    std::printf("\nms per frame   ours   testsprite2   ours/testsprite2\n");
    for (auto& [n, ours] : g_ours) {
        auto it = g_theirs.find(n);
        if (it == g_theirs.end()) continue;
        std::printf("%5d sprites %7.3f %10.3f %12.2f %s\n", n, ours, it->second, ours / it->second,
                    ours <= it->second ? "(goal met)" : "(slower)");
    }
    benchmark::Shutdown();
    return 0;
}
