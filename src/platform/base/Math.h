/*
 * Vector, quaternion and colour values passed by copy, with scalar helpers in mathf. Quat::Euler
 * turns degrees into a rotation by multiplying three AxisAngle quaternions, operator* applies a
 * rotation to a Vec3, and EulerAngles leads back to degrees. Default values are neutral: zero
 * vectors, the identity rotation and opaque white.
 */
#pragma once
// Small value types for positions, rotations and colours. Angles are in degrees at the interface.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dm {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    constexpr float SqrLength() const { return x * x + y * y; }
    // A vector no longer than 1e-6 gives the zero vector instead of a division by almost nothing,
    // so the result has length 1 or 0.
    Vec2 Normalized() const {
        float l = Length();
        return l > 1e-6f ? Vec2{x / l, y / l} : Vec2{};
    }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
};
constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: a 2D point is a 3D point at z = 0
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
};
constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}

// Unit quaternion. Euler angles apply about z, then x, then y (the usual order for a y-up world),
// so a rotation of 180 degrees about y turns a sprite to face the other way.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    // The axis must have length 1, since it is not normalised here and the other methods rely on a
    // unit quaternion. The half angle is used because operator* applies the quaternion on both
    // sides of the vector: 180 degrees about y gives (0, 1, 0) with w close to 0.
    static Quat AxisAngle(Vec3 axis, float degrees) {
        float h = degrees * kDegToRad * 0.5f, s = std::sin(h);
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
    }
    static Quat Euler(Vec3 deg) {
        return AxisAngle({0, 1, 0}, deg.y) * AxisAngle({1, 0, 0}, deg.x) * AxisAngle({0, 0, 1}, deg.z);
    }
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    static constexpr Quat Identity() { return {}; }

    // The right-hand rotation applies first: (a * b) * v is a * (b * v), so the order of the
    // factors matters.
    constexpr Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Negating the vector part alone inverts the rotation only while the quaternion has length 1.
    constexpr Quat Inverse() const { return {-x, -y, -z, w}; }
    // Expanded form of q * v * inverse(q), which needs two cross products and no full quaternion
    // product. For 180 degrees about y and v = (1, 0, 0), t is (0, 0, -2) and the last cross
    // product (-2, 0, 0), so the result is (-1, 0, 0).
    constexpr Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * w + Vec3::Cross(u, t);
    }
    // Euler angles in degrees, each in [0, 360), inverse of Euler() for the z-x-y order.
    Vec3 EulerAngles() const;
    // q and -q are the same rotation, hence the absolute value; operator== tells them apart. The
    // dot product is the cosine of half the angle between the two, so the default eps accepts a
    // difference of about 1.6 degrees.
    bool ApproxEquals(Quat o, float eps = 1e-4f) const {
        float d = std::fabs(x * o.x + y * o.y + z * o.z + w * o.w);
        return d > 1.0f - eps;
    }
    constexpr bool operator==(const Quat&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace mathf {
inline float Clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
// t is held to [0, 1], so the result does not run past the ends: Lerp(2, 6, 1.5) gives 6.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
// Lands exactly on the target once it is within maxDelta, so repeated steps do not swing around
// it. From 2 towards 5, a maxDelta of 1 gives 3 and one of 4 gives 5.
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
// Zero counts as positive, so the result is never 0.
inline float Sign(float v) {
    return v >= 0 ? 1.0f : -1.0f;
}
// The tolerance grows with the larger magnitude but is at least 1e-6: near 1000 it is about 0.001,
// while near zero the fixed floor applies.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
}  // namespace mathf

}  // namespace dm
