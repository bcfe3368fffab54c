// Physics queries against Box2D 2.4 on the same street: a few hundred upright boxes (obstacles and
// characters), the same random mover rays (3 to 12 cm), bullet rays (0.5 m), circle overlaps
// (radius 0.5) and motor moves (3 + 4 rays, each re-cast from outside the mover's own box) in both.
// Prints ns per query for each, their ratio against the goal, first-hit disagreements for rays that
// start outside every box, and heap allocations per query.
//
//   cmake --preset bench && cmake --build --preset bench -j8 && build/bench/physics_bench
//
// Instruction counts (only the query loop is collected; divide the total Ir by the query count):
//   valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/tmp/cg.out
//       build/bench/physics_bench --callgrind=short --queries=100000   (one command line)
//   callgrind_annotate /tmp/cg.out | grep "PROGRAM TOTALS"
// Kinds: short, bullet, overlap, motor; add ",box2d" (e.g. --callgrind=short,box2d) for Box2D.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/scene/World.h"
#include "player/CharacterPhysicController.h"

namespace {

using dm::Vec2;

// Both scenes are built from the same list. Extents are halves, as Box2D's SetAsBox takes them,
// and character picks the layer on both sides and the object's name and tag on ours.
struct StreetBox {
    Vec2 center, half;
    bool character;
};

// dir is a unit axis vector in every set built below, so length is a distance in metres and origin
// + dir * length is the end of the ray.
struct Query {
    Vec2 origin, dir;
    float length;
};

constexpr float kOverlapRadius = 0.5f;
constexpr size_t kQueryCount = 1 << 14;  // a power of two, cycled through
constexpr int kObstacleLayer = 8, kCharacterLayer = 9;
// Bits 8 and 9, or 0x300. Box2D keeps category bits in 16 bits, so a layer above 15 would be lost
// on that side.
constexpr dm::LayerMaskBits kMask = (1u << kObstacleLayer) | (1u << kCharacterLayer);

// The street: x along it over 60 m, y across it over 7 m.
std::vector<StreetBox> MakeStreet() {
    // The fixed seed gives the same street on each run. Braced initialisers are evaluated left to
    // right, so the draws below also come in a fixed order; swapping two of them changes the whole
    // street.
    std::mt19937 rng(20261222);
    std::uniform_real_distribution<float> ux(0, 60), uy(-3.5f, 3.5f), ow(0.4f, 2.0f), oh(0.3f, 1.2f),
        cw(0.4f, 0.6f), ch(0.8f, 1.0f);
    std::vector<StreetBox> boxes;
    // The drawn sizes are full widths and heights, so an obstacle 2.0 wide is stored with half
    // 1.0. Nothing keeps the boxes apart, and they may overlap.
    for (int i = 0; i < 120; ++i)
        boxes.push_back({{ux(rng), uy(rng)}, {ow(rng) / 2, oh(rng) / 2}, false});
    for (int i = 0; i < 180; ++i)
        boxes.push_back({{ux(rng), uy(rng)}, {cw(rng) / 2, ch(rng) / 2}, true});
    return boxes;
}

Vec2 AxisDirection(std::mt19937& rng) {
    static const Vec2 dirs[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    return dirs[rng() % 4];
}

std::vector<Query> MakeRays(float minLength, float maxLength, bool horizontalOnly, unsigned seed) {
    std::mt19937 rng(seed);
    // Origins reach 1 m past the ends of the street and 0.5 m past its sides, so some rays start
    // in the open. Equal bounds for the length are allowed and give that length: the bullet rays
    // are all 0.5.
    std::uniform_real_distribution<float> ux(-1, 61), uy(-4, 4), ul(minLength, maxLength);
    std::vector<Query> q(kQueryCount);
    for (Query& r : q) {
        r.origin = {ux(rng), uy(rng)};
        // Either branch takes one number from the generator, so the origins and lengths for a seed
        // don't depend on horizontalOnly.
        r.dir = horizontalOnly ? Vec2{rng() % 2 ? 1.0f : -1.0f, 0} : AxisDirection(rng);
        r.length = ul(rng);
    }
    return q;
}

// The rays of one motor move per character, as the mover casts them: 3 horizontal rays from the
// bottom row and 4 vertical rays from the left column, each from 0.02 inside its own box (so its own
// box is reported first) and then re-cast from just outside it.
std::vector<Query> MakeMotorRays(const std::vector<StreetBox>& boxes) {
    std::vector<Query> q;
    // s is how far inside the box a ray starts; dx and dy are the travel in one 1/60 s tick at
    // speeds 2.5 and 1.5, about 0.042 and 0.025.
    const float s = 0.02f, dx = 2.5f / 60, dy = 1.5f / 60;
    for (const StreetBox& b : boxes) {
        if (!b.character) continue;
        Vec2 bl = b.center - b.half + Vec2{s, s};
        Vec2 br{b.center.x + b.half.x - s, bl.y};
        // Three rays span the inset height with two gaps, four span the inset width with three.
        // For a box 0.5 by 0.9, stepY is (0.9 - 0.04) / 2 = 0.43 and stepX is (0.5 - 0.04) / 3,
        // about 0.153.
        float stepY = (2 * b.half.y - 2 * s) / 2, stepX = (2 * b.half.x - 2 * s) / 3;
        for (int i = 0; i < 3; ++i) {
            Vec2 o{br.x, br.y + static_cast<float>(i) * stepY};
            // The extra s covers the stretch still inside the box, so the ray ends dx beyond the
            // right face.
            q.push_back({o, {1, 0}, dx + s});
            // The re-cast starts 0.01 outside the face. Each ray is followed directly by its
            // re-cast, which makes 6 + 8 = 14 entries per character; RunMotor steps through the
            // list in blocks of that size.
            q.push_back({{o.x + s + 0.01f, o.y}, {1, 0}, dx});
        }
        for (int i = 0; i < 4; ++i) {
            // The vertical rays start s below the top face and go up, from the left inset edge to
            // the right one.
            Vec2 o{bl.x + static_cast<float>(i) * stepX, b.center.y + b.half.y - s};
            q.push_back({o, {0, 1}, dy + s});
            q.push_back({{o.x, o.y + s + 0.01f}, {0, 1}, dy});
        }
    }
    return q;
}

std::vector<Vec2> MakeOverlapPoints() {
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> ux(-1, 61), uy(-4, 4);
    std::vector<Vec2> p(kQueryCount);
    for (Vec2& v : p)
        v = {ux(rng), uy(rng)};
    return p;
}

// ---- the two scenes ---------------------------------------------------------------------------

struct Ours {
    dm::World world;
    // Bound to a service of world, so world has to be declared first: members are initialised in
    // the order of declaration.
    dm::PhysicsScene2D& scene = world.Service<dm::PhysicsScene2D>();
    explicit Ours(const std::vector<StreetBox>& boxes) {
        int i = 0;
        for (const StreetBox& b : boxes) {
            dm::SceneObject* o =
                world.CreateObject((b.character ? "zombie" : "obstacle") + std::to_string(i++));
            o->localPosition = b.center;
            o->layer = b.character ? kCharacterLayer : kObstacleLayer;
            o->tag = b.character ? "Enemy" : "Untagged";
            auto* c = o->AddComponent<dm::BoxCollider2D>();
            // The collider takes the full size, while StreetBox holds halves.
            c->size = b.half * 2;
        }
        // The positions were written straight into localPosition, so the scene is synced once
        // here, after the last box and before the first query.
        scene.SyncTransforms();
    }
    dm::RaycastHit2D Ray(const Query& q) { return scene.Raycast(q.origin, q.dir, q.length, kMask); }
    // An overlap is asked as a circle cast with no direction and no length.
    dm::RaycastHit2D Overlap(Vec2 p) { return scene.CircleCast(p, kOverlapRadius, {0, 0}, 0, kMask); }
};

// Keeps the nearest fixture along the ray. A null fixture after the cast means a miss, and
// fraction then stays 1. There is no category test, as each fixture Box2D creates below carries
// one of the two bits in kMask.
struct ClosestHit final : b2RayCastCallback {
    b2Fixture* fixture = nullptr;
    float fraction = 1;
    b2Vec2 point{0, 0};
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2&, float fr) override {
        fixture = f;
        point = p;
        fraction = fr;
        // Returning the fraction clips the ray to this hit, so a later report can only be nearer
        // and simply overwrites the earlier one. Returning 1 would leave the ray whole and let a
        // farther box win, since reports come in no order of distance.
        return fr;
    }
};

// Stops at the first fixture that truly touches the circle, whichever the tree reports first; it
// need not be the nearest.
struct FirstOverlap final : b2QueryCallback {
    b2CircleShape circle;
    b2Transform xf;
    b2Fixture* found = nullptr;
    bool ReportFixture(b2Fixture* f) override {
        if (!(f->GetFilterData().categoryBits & kMask)) return true;
        // The tree compares enlarged bounding boxes, so a reported fixture may still be clear of
        // the circle. The exact shape test decides, and true goes on to the next candidate.
        if (!b2TestOverlap(&circle, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform())) return true;
        found = f;
        // False ends the query, so one hit is enough.
        return false;
    }
};

struct Box2D {
    b2World world{b2Vec2(0, 0)};
    explicit Box2D(const std::vector<StreetBox>& boxes) {
        for (const StreetBox& b : boxes) {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position.Set(b.center.x, b.center.y);
            b2Body* body = world.CreateBody(&def);
            b2PolygonShape shape;
            shape.SetAsBox(b.half.x, b.half.y);
            b2FixtureDef fd;
            fd.shape = &shape;
            fd.filter.categoryBits =
                static_cast<uint16>(1u << (b.character ? kCharacterLayer : kObstacleLayer));
            body->CreateFixture(&fd);
        }
        // Every body is static and gravity is zero, so the step moves nothing; it lets the world
        // deal with its new fixtures before queries are timed.
        world.Step(1.0f / 60, 1, 1);
    }
    // Box2D reports only what the ray enters, never a box that holds its origin.
    ClosestHit Ray(const Query& q) {
        ClosestHit cb;
        // Box2D takes two end points, so the fraction it reports is a share of q.length; Compare
        // multiplies it back into metres.
        world.RayCast(&cb, b2Vec2(q.origin.x, q.origin.y),
                      b2Vec2(q.origin.x + q.dir.x * q.length, q.origin.y + q.dir.y * q.length));
        return cb;
    }
    b2Fixture* Overlap(Vec2 p) {
        FirstOverlap cb;
        // A new circle shape is centred on its local origin, so the transform alone places it at
        // p.
        cb.circle.m_radius = kOverlapRadius;
        cb.xf.Set(b2Vec2(p.x, p.y), 0);
        // The square around the circle. Its corners lie outside the circle, which is one more
        // reason for the exact test in the callback.
        b2AABB box;
        box.lowerBound.Set(p.x - kOverlapRadius, p.y - kOverlapRadius);
        box.upperBound.Set(p.x + kOverlapRadius, p.y + kOverlapRadius);
        world.QueryAABB(&cb, box);
        return cb.found;
    }
};

// The order of the members matters: motorRays, ours and box2d are all built from boxes, which must
// come first.
struct Fixture {
    std::vector<StreetBox> boxes = MakeStreet();
    std::vector<Query> shortRays = MakeRays(0.03f, 0.12f, false, 1);
    std::vector<Query> bulletRays = MakeRays(0.5f, 0.5f, true, 2);
    std::vector<Query> motorRays = MakeMotorRays(boxes);
    std::vector<Vec2> overlapPoints = MakeOverlapPoints();
    Ours ours{boxes};
    Box2D box2d{boxes};
};

Fixture& F() {
    // Built on the first call and shared by the benchmarks, the summary and the callgrind run, so
    // anything that changes a scene must put it back.
    static Fixture f;
    return f;
}

// ---- benchmarks -------------------------------------------------------------------------------

void Report(benchmark::State& state, size_t allocations, double queriesPerIteration) {
    // A motor iteration holds 14 queries: 7 allocations in 1000 iterations are 7 / 14000 = 0.0005
    // per query. The time reported by the library stays per iteration.
    double queries = static_cast<double>(state.iterations()) * queriesPerIteration;
    state.counters["allocs_per_query"] = benchmark::Counter(static_cast<double>(allocations) / queries);
}

template <class Cast>
void RunRays(benchmark::State& state, const std::vector<Query>& rays, Cast cast) {
    // Wraps the index without a division: 16383 is followed by 0. It needs rays to hold
    // kQueryCount entries, as both sets from MakeRays do.
    const size_t mask = kQueryCount - 1;
    size_t i = 0;
    // The caller has already called F() to pass rays, so building the scenes falls outside both
    // the count and the timing.
    size_t before = gAllocations;
    for (auto _ : state) {
        auto h = cast(rays[i++ & mask]);
        // Keeps the compiler from dropping a cast whose result is otherwise unread.
        benchmark::DoNotOptimize(h);
    }
    Report(state, gAllocations - before, 1);
}

void BM_Ours_ShortRay(benchmark::State& s) {
    RunRays(s, F().shortRays, [](const Query& q) { return F().ours.Ray(q); });
}
void BM_Box2D_ShortRay(benchmark::State& s) {
    RunRays(s, F().shortRays, [](const Query& q) { return F().box2d.Ray(q); });
}
void BM_Ours_BulletRay(benchmark::State& s) {
    RunRays(s, F().bulletRays, [](const Query& q) { return F().ours.Ray(q); });
}
void BM_Box2D_BulletRay(benchmark::State& s) {
    RunRays(s, F().bulletRays, [](const Query& q) { return F().box2d.Ray(q); });
}
void BM_Ours_Overlap(benchmark::State& s) {
    const size_t mask = kQueryCount - 1;
    size_t i = 0, before = gAllocations;
    for (auto _ : s) {
        auto h = F().ours.Overlap(F().overlapPoints[i++ & mask]);
        benchmark::DoNotOptimize(h);
    }
    Report(s, gAllocations - before, 1);
}
void BM_Box2D_Overlap(benchmark::State& s) {
    const size_t mask = kQueryCount - 1;
    size_t i = 0, before = gAllocations;
    for (auto _ : s) {
        auto h = F().box2d.Overlap(F().overlapPoints[i++ & mask]);
        benchmark::DoNotOptimize(h);
    }
    Report(s, gAllocations - before, 1);
}
// One iteration is one whole motor move (14 rays).
template <class Cast>
void RunMotor(benchmark::State& state, Cast cast) {
    const std::vector<Query>& rays = F().motorRays;
    // One move per character: 180 characters give 2520 rays. As 180 is no power of two, the loop
    // wraps with a remainder instead of a mask.
    const size_t moves = rays.size() / 14;
    size_t m = 0, before = gAllocations;
    for (auto _ : state) {
        const Query* r = &rays[(m++ % moves) * 14];
        for (int k = 0; k < 14; ++k) {
            auto h = cast(r[k]);
            benchmark::DoNotOptimize(h);
        }
    }
    // The allocations are shared out over the 14 rays, while the time stays that of the whole
    // move.
    Report(state, gAllocations - before, 14);
}
void BM_Ours_MotorMove(benchmark::State& s) {
    RunMotor(s, [](const Query& q) { return F().ours.Ray(q); });
}
void BM_Box2D_MotorMove(benchmark::State& s) {
    RunMotor(s, [](const Query& q) { return F().box2d.Ray(q); });
}
// The character motor itself, one late tick of a zombie walking diagonally through the street:
// its passes, glides and self-hit re-casts as they come, and the collider's sync after the move.
void BM_Ours_CharacterMotor(benchmark::State& state) {
    // The walker joins the shared street, so the later queries would meet it if it stayed there.
    Ours& ours = F().ours;
    dm::SceneObject* o = ours.world.CreateObject("walker");
    o->layer = kCharacterLayer;
    o->tag = "Enemy";
    o->AddComponent<dm::BoxCollider2D>()->size = {0.5f, 0.9f};
    auto* motor = o->AddComponent<dm::CharacterPhysicController>();
    // The mask includes the walker's own layer, so its casts can report its own box, which is what
    // brings the self-hit re-casts into the figure.
    motor->layerInteract = kMask;
    motor->SetHorizontalForce(2.5f);
    motor->SetVerticalForce(1.2f);
    // LateUpdate is called directly, with no world step around it, so the tick length is set by
    // hand.
    ours.world.time().deltaTime = 1.0f / 60;
    size_t before = gAllocations, n = 0;
    for (auto _ : state) {
        // 600 ticks are 10 s, at most 25 m along the street at speed 2.5.
        if (++n % 600 == 0) {
            // Back to the start of the street now and then, so that the walk keeps meeting boxes.
            o->SetPosition({0, -3, 0});
            motor->SetVerticalForce(-motor->Velocity().y);
        }
        motor->LateUpdate();
    }
    Report(state, gAllocations - before, 1);
    // In the world's next step the walker is taken away, so Destroy is followed by one StepFixed.
    ours.world.Destroy(o);
    ours.world.StepFixed();
}

// The machine is shared: each figure is the best of five runs, for both sides alike, and the
// allocation count the worst.
double Min(const std::vector<double>& v) {
    // The list must not be empty; the library passes one value per repetition.
    return *std::min_element(v.begin(), v.end());
}
double Max(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}
// The statistics are worked out for the time and for each counter separately. Collecting looks the
// rows up by the names "min" and "max", so the strings must match there.
#define PHYSICS_BENCHMARK(fn)           \
    BENCHMARK(fn)                       \
        ->Repetitions(5)                \
        ->ComputeStatistics("min", Min) \
        ->ComputeStatistics("max", Max) \
        ->DisplayAggregatesOnly()

PHYSICS_BENCHMARK(BM_Ours_ShortRay);
PHYSICS_BENCHMARK(BM_Box2D_ShortRay);
PHYSICS_BENCHMARK(BM_Ours_BulletRay);
PHYSICS_BENCHMARK(BM_Box2D_BulletRay);
PHYSICS_BENCHMARK(BM_Ours_Overlap);
PHYSICS_BENCHMARK(BM_Box2D_Overlap);
PHYSICS_BENCHMARK(BM_Ours_MotorMove);
PHYSICS_BENCHMARK(BM_Box2D_MotorMove);
// Has no Box2D counterpart and no row in the summary; its figures appear in the console table
// alone.
PHYSICS_BENCHMARK(BM_Ours_CharacterMotor);

// ---- agreement --------------------------------------------------------------------------------

bool Inside(const StreetBox& b, Vec2 p, float grow) {
    // The edges count as inside. With grow, the box is widened by that much on each side.
    return std::fabs(p.x - b.center.x) <= b.half.x + grow && std::fabs(p.y - b.center.y) <= b.half.y + grow;
}

// The nearest entry of the ray into any box grown (or shrunk) by grow; infinity for none.
float Reference(const std::vector<StreetBox>& boxes, const Query& q, float grow) {
    float best = std::numeric_limits<float>::infinity();
    for (const StreetBox& b : boxes) {
        // t0 to t1 is the part of the ray still inside every slab tested so far. For a ray from x
        // = 0 along +x with length 0.12 and a box from 0.04 to 0.10, it shrinks from 0..0.12 to
        // 0.04..0.10, and the entry is 0.04.
        float t0 = 0, t1 = q.length;
        bool ok = true;
        for (int ax = 0; ax < 2 && ok; ++ax) {
            float o = ax ? q.origin.y : q.origin.x, d = ax ? q.dir.y : q.dir.x;
            float lo = (ax ? b.center.y - b.half.y : b.center.x - b.half.x) - grow;
            float hi = (ax ? b.center.y + b.half.y : b.center.x + b.half.x) + grow;
            // A ray parallel to this slab never crosses its faces, and dividing by zero would give
            // infinities or NaN. It passes if it runs between the faces, and t0 and t1 stay as
            // they are.
            if (d == 0) {
                ok = o >= lo && o <= hi;
                continue;
            }
            float ta = (lo - o) / d, tb = (hi - o) / d;
            // With a negative direction the far face gives the smaller value, so the two are
            // sorted before they narrow the range.
            t0 = std::max(t0, std::min(ta, tb));
            t1 = std::min(t1, std::max(ta, tb));
            ok = t0 <= t1;
        }
        // An origin inside the box leaves t0 at 0, so the result is then 0.
        if (ok) best = std::min(best, t0);
    }
    return best;
}

// compared and startInside add up to the number of rays. hits counts our side's hits among the
// compared ones.
struct Agreement {
    int compared = 0, startInside = 0, hits = 0, disagree = 0, withinTolerance = 0;
};

Agreement Compare(const std::vector<Query>& rays) {
    constexpr float kTol = 1e-4f;
    Fixture& f = F();
    Agreement a;
    for (const Query& q : rays) {
        // A box that holds the origin is invisible to Box2D but not to our scene, so such rays
        // would differ by design and are left out.
        bool inside = false;
        for (const StreetBox& b : f.boxes)
            inside = inside || Inside(b, q.origin, 0);
        if (inside) {
            ++a.startInside;
            continue;
        }
        ++a.compared;
        dm::RaycastHit2D mine = f.ours.Ray(q);
        ClosestHit theirs = f.box2d.Ray(q);
        bool hitMine = static_cast<bool>(mine), hitTheirs = theirs.fixture != nullptr;
        a.hits += hitMine;
        float dTheirs = theirs.fraction * q.length;
        // Two misses agree without looking at the distances; two hits must also lie within the
        // tolerance of each other. Which box was hit is not compared.
        bool same = hitMine == hitTheirs && (!hitMine || std::fabs(mine.distance - dTheirs) <= kTol);
        if (same) continue;
        // A graze: the answer flips when the boxes grow or shrink by the tolerance.
        bool graze = std::fabs(Reference(f.boxes, q, kTol) - Reference(f.boxes, q, -kTol)) > kTol;
        if (graze)
            ++a.withinTolerance;
        else
            ++a.disagree;
    }
    return a;
}

// ---- summary ----------------------------------------------------------------------------------

class Collecting final : public benchmark::ConsoleReporter {
public:
    // Keyed by the bare function name, which PrintSummary rebuilds from its row keys.
    std::map<std::string, double> ns, allocs;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string& name = r.run_name.function_name;
            if (r.run_type != Run::RT_Aggregate) {
                // A run without repetitions (--benchmark_repetitions=1) stands for itself.
                if (!ns.count(name)) ns[name] = r.GetAdjustedRealTime();
                auto it = r.counters.find("allocs_per_query");
                if (it != r.counters.end()) allocs[name] = std::max(allocs[name], it->second.value);
            } else if (r.aggregate_name == "min") {
                // The two aggregates serve different ends: the time comes from the "min" row and
                // the allocations from the "max" row, and the other half of each is ignored.
                ns[name] = r.GetAdjustedRealTime();
            } else if (r.aggregate_name == "max") {
                auto it = r.counters.find("allocs_per_query");
                if (it != r.counters.end()) allocs[name] = it->second.value;
            }
        }
        // Passes the runs on, so the usual console table is still printed.
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintSummary(const Collecting& rep) {
    struct Row {
        const char* label;
        const char* key;
        // The least ratio wanted; 0 means no goal, and the column shows a dash.
        double goal;
        double perIteration;
    };
    const Row rows[] = {{"mover ray (3-12 cm)", "ShortRay", 10, 1},
                        {"bullet ray (0.5 m)", "BulletRay", 3, 1},
                        {"circle overlap (r 0.5)", "Overlap", 3, 1},
                        {"motor move (14 rays)", "MotorMove", 0, 1}};
    std::printf("\n%-24s %10s %10s %8s %8s %14s %14s\n", "query", "ours ns", "box2d ns", "ratio", "goal",
                "ours allocs/q", "box2d allocs/q");
    for (const Row& r : rows) {
        std::string o = std::string("BM_Ours_") + r.key, b = std::string("BM_Box2D_") + r.key;
        auto io = rep.ns.find(o), ib = rep.ns.find(b);
        // A filter on the command line may leave out one side or both, and a ratio needs the two.
        if (io == rep.ns.end() || ib == rep.ns.end()) continue;
        // Above 1 means our side is faster: 10 ns against Box2D's 120 ns is 12x and meets a goal
        // of 10.
        double ratio = ib->second / io->second;
        char goal[32] = "-";
        if (r.goal > 0)
            std::snprintf(goal, sizeof goal, ">=%gx %s", r.goal, ratio >= r.goal ? "ok" : "MISSED");
        std::printf("%-24s %10.1f %10.1f %7.1fx %8s %14.3g %14.3g\n", r.label, io->second, ib->second, ratio,
                    goal, rep.allocs.count(o) ? rep.allocs.at(o) : -1.0,
                    rep.allocs.count(b) ? rep.allocs.at(b) : -1.0);
    }
    const struct {
        const char* label;
        const std::vector<Query>* rays;
    } sets[] = {{"mover rays", &F().shortRays}, {"bullet rays", &F().bulletRays}};
    std::printf("\nfirst hits against Box2D, rays starting outside every box (tolerance 1e-4 m):\n");
    for (const auto& s : sets) {
        Agreement a = Compare(*s.rays);
        std::printf(
            "  %-12s compared %d (hits %d), left out %d starting inside, disagree %d, grazes within "
            "tolerance %d\n",
            s.label, a.compared, a.hits, a.startInside, a.disagree, a.withinTolerance);
    }
    // Only whether something was found is compared, since the two sides may well name different
    // boxes where several touch the circle.
    int overlapDiff = 0;
    for (Vec2 p : F().overlapPoints)
        overlapDiff += static_cast<bool>(F().ours.Overlap(p)) != (F().box2d.Overlap(p) != nullptr);
    std::printf("  circle overlaps found by one side only: %d of %zu (Box2D pads polygons by %g m)\n",
                overlapDiff, F().overlapPoints.size(), static_cast<double>(b2_polygonRadius));
    std::printf("street: %zu boxes; Box2D %d.%d.%d\n", F().boxes.size(), b2_version.major, b2_version.minor,
                b2_version.revision);
}

// Runs a fixed number of queries with only that loop collected, for callgrind.
int RunForCallgrind(const std::string& request, long count) {
    bool box2d = request.find(",box2d") != std::string::npos;
    // Without a comma, find gives npos and substr takes the whole request.
    std::string kind = request.substr(0, request.find(','));
    Fixture& f = F();
    // A null pointer stands for the overlap kind, which has points instead of rays; the check
    // below tells it from an unknown word.
    const std::vector<Query>* rays = kind == "short"    ? &f.shortRays
                                     : kind == "bullet" ? &f.bulletRays
                                     : kind == "motor"  ? &f.motorRays
                                                        : nullptr;
    if (!rays && kind != "overlap") {
        std::fprintf(stderr,
                     "physics_bench: unknown --callgrind kind \"%s\" (short, bullet, overlap, motor)\n",
                     kind.c_str());
        return 2;
    }
    // Adding up the results keeps the queries from being optimised away, and the sum is printed at
    // the end.
    size_t sink = 0;
    // One untimed pass first so that nothing is built lazily inside the counted loop.
    for (int pass = 0; pass < 2; ++pass) {
        long n = pass == 0 ? static_cast<long>(kQueryCount) : count;
        if (pass == 1) {
            sink = 0;
            // The toggle flips the current state, so collection must be off when the program
            // starts, as --collect-atstart=no makes it. The second toggle turns it off again
            // before anything is printed.
            CALLGRIND_TOGGLE_COLLECT;
        }
        const size_t size = rays ? rays->size() : f.overlapPoints.size();
        size_t k = 0;
        for (long i = 0; i < n; ++i) {
            if (!rays)
                sink += box2d ? f.box2d.Overlap(f.overlapPoints[k]) != nullptr
                              : f.ours.Overlap(f.overlapPoints[k]).distance == 0;
            else
                sink +=
                    box2d ? f.box2d.Ray((*rays)[k]).fixture != nullptr : f.ours.Ray((*rays)[k]).distance > 0;
            // Wraps by comparison: the motor set's size is no power of two, and a remainder would
            // add a division to every counted query.
            if (++k == size) k = 0;
        }
        if (pass == 1) CALLGRIND_TOGGLE_COLLECT;
    }
    std::printf("%s%s: %ld queries, %zu found; divide the collected Ir by %ld\n", kind.c_str(),
                box2d ? " (Box2D)" : "", count, sink, count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string callgrind;
    long queries = 100000;
    // The benchmark library expects the program name first, followed by the arguments not taken
    // here.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; 12 below is the length of the prefix.
        if (a.rfind("--callgrind=", 0) == 0) {
            callgrind = a.substr(12);
        } else if (a.rfind("--queries=", 0) == 0) {
            char* end = nullptr;
            queries = std::strtol(a.c_str() + 10, &end, 10);
            // Trailing text such as "5k" leaves end short of the terminator. An empty value parses
            // as 0, and an overflowing one as the largest or smallest long, so the range check
            // turns both away.
            if (*end != '\0' || queries <= 0 || queries > 1000000000L) {
                std::fprintf(stderr,
                             "physics_bench: --queries wants a whole number from 1 to 1e9, got \"%s\"\n",
                             a.c_str() + 10);
                return 2;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    // Leaves before the benchmark library is set up, so its options have no effect on a callgrind
    // run.
    if (!callgrind.empty()) return RunForCallgrind(callgrind, queries);
    int n = static_cast<int>(rest.size());
    // Takes the options it knows out of rest and lowers n; whatever remains is reported as
    // unrecognised and ends the program with status 2.
    benchmark::Initialize(&n, rest.data());
    if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 2;
    Collecting reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Needs the finished runs in reporter. The agreement checks happen here too, after the timing,
    // so they don't disturb it.
    PrintSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
