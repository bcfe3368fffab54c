#include "platform/base/Math.h"

namespace dm {

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 359.9995f) r = 0;  // keep -0.0001 from reading as 359.9999
    return r;
}
}  // namespace

Vec3 Quat::EulerAngles() const {
    // Rotation matrix entries needed for the z-x-y decomposition.
    float m12 = 2 * (y * z - w * x);  // row 1, column 2
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    if (std::fabs(sx) < 0.99999f) {
        float m02 = 2 * (x * z + w * y), m22 = 1 - 2 * (x * x + y * y);
        float m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: fold everything into y.
        float m00 = 1 - 2 * (y * y + z * z), m20 = 2 * (x * z - w * y);
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    return {Wrap360(ex * kRadToDeg), Wrap360(ey * kRadToDeg), Wrap360(ez * kRadToDeg)};
}

}  // namespace dm
