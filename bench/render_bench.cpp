// The off-screen back end drawing N moving 64 x 64 sprites at 1280 x 720, sorting included, against peers
// doing the same work, interleaved in one run:
//   sdl_software   SDL2's software renderer in this process: SDL_CreateSoftwareRenderer on a 1280 x 720
//                  surface, SDL_RenderCopy of the same picture, the same motion and the same sort by order;
//                  a clear to the background colour, then the sprites, then SDL_RenderFlush.
//   testsprite2    SDL2's own sprite test (software renderer, off-screen video driver) as it runs by
//                  default: presenting uploads every frame through software GL, which our side never does.
//   ts2_in_memory  testsprite2 with SDL_FRAMEBUFFER_ACCELERATION=0: its frame stays in memory like ours.
// All report milliseconds per frame. Our side also steps its world (transforms, sorting keys) each frame.
// The fair peers are sdl_software and ts2_in_memory.
//
//   cmake --preset bench && cmake --build --preset bench -j 3 && build/bench/render_bench

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
// Milliseconds per frame, by side and sprite count.
std::map<std::string, std::map<int, double>> g_ms;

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
dm::Bitmap g_picture;

// N sprites that move up to a pixel a frame and bounce off the edges, as testsprite2's do, each at a
// random sorting order. In pixels, top-left origin.
struct Movers {
    struct Mover {
        float x, y, vx, vy;
        int order;
    };
    std::vector<Mover> all;

    explicit Movers(int n) {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> ux(0, kW - kSize), uy(0, kH - kSize), uv(-1, 1);
        std::uniform_int_distribution<int> order(0, 9);
        for (int i = 0; i < n; ++i)
            all.push_back({ux(rng), uy(rng), uv(rng), uv(rng), order(rng)});
    }
    void Step() {
        for (Mover& m : all) {
            m.x += m.vx, m.y += m.vy;
            if (m.x < 0 || m.x > kW - kSize) m.vx = -m.vx;
            if (m.y < 0 || m.y > kH - kSize) m.vy = -m.vy;
        }
    }
};

void Report(benchmark::State& state, const char* side, size_t drawn) {
    state.counters["sprites_drawn"] =
        benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kAvgIterations);
    state.SetLabel(side);
}

// Our side: a world with N sprite renderers at the movers' places, stepped and drawn each frame.
void BM_Ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    dm::World world;
    auto& render = world.Service<dm::RenderService>();
    render.SetBackend(std::make_unique<dm::SoftwareBackend>(kW, kH));
    dm::SceneObject* camObj = world.CreateObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->localPosition = {0, 0, -10};
    auto* cam = camObj->AddComponent<dm::Camera>();
    cam->orthographicSize = 5;  // 72 pixels per unit: the 72-per-unit sprite is 64 pixels on screen
    const float halfW = cam->orthographicHalfWidth(), halfH = 5;
    Movers movers(n);
    std::vector<dm::SceneObject*> objects;
    for (const auto& m : movers.all) {
        dm::SceneObject* o = world.CreateObject("s");
        auto* r = o->AddComponent<dm::SpriteRenderer>();
        r->sprite = g_sprite;  // its pivot is its bottom-left corner
        r->sortingOrder = m.order;
        objects.push_back(o);
    }
    size_t drawn = 0;
    for (auto _ : state) {
        movers.Step();
        for (size_t i = 0; i < objects.size(); ++i) {
            const auto& m = movers.all[i];
            objects[i]->localPosition = {m.x / 72 - halfW, halfH - (m.y + kSize) / 72, 0};
        }
        world.StepFixed();
        drawn += render.lastDrawCount();
    }
    Report(state, "ours", drawn);
}

// SDL's software renderer on a surface of the frame's size, drawing the same sprites in the same order.
void BM_SdlSoftware(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // ARGB8888 for both picture and frame, a format SDL's blitters have fast paths for (ABGR8888, our
    // own byte order, measured the same).
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(frame);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            dm::Rgba8 c = g_picture.At(x, y);
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->pixels) + y * picture->pitch);
            row[x] = (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_FreeSurface(picture);
    if (!frame || !renderer || !texture) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const dm::Color background = dm::Camera().backgroundColor;
    const dm::Rgba8 bg = dm::ToRgba8(background);
    Movers movers(n);
    std::vector<std::pair<uint64_t, uint32_t>> order(movers.all.size());
    size_t drawn = 0;
    for (auto _ : state) {
        movers.Step();
        for (size_t i = 0; i < movers.all.size(); ++i)
            order[i] = {(static_cast<uint64_t>(movers.all[i].order) << 32) | i, static_cast<uint32_t>(i)};
        std::sort(order.begin(), order.end());
        SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, bg.a);
        SDL_RenderClear(renderer);
        for (const auto& [key, i] : order) {
            const auto& m = movers.all[i];
            SDL_Rect dst{static_cast<int>(std::lround(m.x)), static_cast<int>(std::lround(m.y)), kSize,
                         kSize};
            SDL_RenderCopy(renderer, texture, nullptr, &dst);
        }
        SDL_RenderFlush(renderer);
        drawn += order.size();
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frame);
    Report(state, "sdl_software", drawn);
}

// testsprite2 prints its frame rate every five seconds; the second report is a warm steady state.
void RunTestsprite2(benchmark::State& state, bool inMemory) {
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
            if (inMemory) setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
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
        g_ms[inMemory ? "ts2_in_memory" : "testsprite2"][n] = 1000.0 / fps;
    }
    state.SetLabel(inMemory ? "ts2_in_memory" : "testsprite2");
}

void BM_Testsprite2(benchmark::State& state) {
    RunTestsprite2(state, false);
}
void BM_Testsprite2InMemory(benchmark::State& state) {
    RunTestsprite2(state, true);
}

class Collect : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred &&
                (r.report_label == "ours" || r.report_label == "sdl_software"))
                g_ms[r.report_label][std::stoi(r.run_name.args)] = r.GetAdjustedRealTime();  // ms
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
    g_picture = MakePicture();
    g_sprite = g_lib.AddImage("icon64", g_picture, {0, 0}, 72);
    for (int n : {300, 1000, 5000}) {
        benchmark::RegisterBenchmark("BM_Ours", BM_Ours)->Arg(n)->Unit(benchmark::kMillisecond)->MinTime(2.0);
        benchmark::RegisterBenchmark("BM_SdlSoftware", BM_SdlSoftware)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
        for (auto* fn : {BM_Testsprite2InMemory, BM_Testsprite2})
            benchmark::RegisterBenchmark(fn == BM_Testsprite2 ? "BM_Testsprite2" : "BM_Testsprite2InMemory",
                                         fn)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
    }
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::filesystem::remove(g_bmp64);
    std::printf(
        "\nms per frame    ours  sdl_software  ts2_in_memory  testsprite2   ours as a share of each\n");
    for (const auto& row : g_ms["ours"]) {
        const int n = row.first;
        const double ours = row.second;
        auto peer = [&](const char* side) {
            auto it = g_ms[side].find(n);
            return it == g_ms[side].end() ? 0.0 : it->second;
        };
        const double sw = peer("sdl_software"), mem = peer("ts2_in_memory"), ts2 = peer("testsprite2");
        auto share = [&](double theirs) { return theirs > 0 ? ours / theirs : 0.0; };
        std::printf("%5d sprites %7.3f %10.3f %12.3f %12.3f      %.2f  %.2f  %.2f\n", n, ours, sw, mem, ts2,
                    share(sw), share(mem), share(ts2));
    }
    benchmark::Shutdown();
    return 0;
}
