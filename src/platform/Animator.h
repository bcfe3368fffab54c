/*
 * Keeps values in one flat list, where an entry is found by scanning for its hash. The setters and
 * AddParameter all pass through Set and the getters through Get; the four types share one float
 * per entry, converted on the way in and out. An entry comes into being the first time its hash is
 * set, so declaring it beforehand is optional.
 */
#pragma once
// The animator's parameter table: bool, int, float and trigger parameters set by name or by the
// name's hash. Equal names give equal hashes, so both ways reach the same parameter.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

namespace dm {

// Recorded when an entry is created; Set and Get do not consult it afterwards.
enum class AnimatorParamType : uint8_t { Bool, Int, Float, Trigger };

class Animator : public Behaviour {
    DM_KIND(Animator)
public:
    // FNV-1a over the name's bytes.
    static constexpr int StringToHash(std::string_view name) {
        uint32_t h = 2166136261u;
        for (char c : name) {
            // The cast keeps bytes above 127 from sign-extending, which would make the hash depend
            // on whether char is signed.
            h ^= static_cast<unsigned char>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }

    void SetBool(std::string_view name, bool v) { SetBool(StringToHash(name), v, name); }
    void SetBool(int hash, bool v, std::string_view name = {}) { Set(hash, AnimatorParamType::Bool, v ? 1.0f : 0.0f, name); }
    void SetInteger(std::string_view name, int v) { SetInteger(StringToHash(name), v, name); }
    void SetInteger(int hash, int v, std::string_view name = {}) {
        Set(hash, AnimatorParamType::Int, static_cast<float>(v), name);
    }
    void SetFloat(std::string_view name, float v) { SetFloat(StringToHash(name), v, name); }
    void SetFloat(int hash, float v, std::string_view name = {}) { Set(hash, AnimatorParamType::Float, v, name); }
    // A trigger stays set until ResetTrigger; reading it with IsTriggerSet does not clear it.
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name), name); }
    void SetTrigger(int hash, std::string_view name = {}) { Set(hash, AnimatorParamType::Trigger, 1.0f, name); }
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int hash) { Set(hash, AnimatorParamType::Trigger, 0.0f, {}); }

    bool GetBool(std::string_view name) const { return Get(StringToHash(name)) != 0; }
    bool GetBool(int hash) const { return Get(hash) != 0; }
    int GetInteger(std::string_view name) const { return static_cast<int>(Get(StringToHash(name))); }
    int GetInteger(int hash) const { return static_cast<int>(Get(hash)); }
    float GetFloat(std::string_view name) const { return Get(StringToHash(name)); }
    float GetFloat(int hash) const { return Get(hash); }
    bool IsTriggerSet(std::string_view name) const { return Get(StringToHash(name)) != 0; }
    bool IsTriggerSet(int hash) const { return Get(hash) != 0; }

    struct Parameter {
        int hash;
        std::string name;
        AnimatorParamType type;
        float value;
    };
    // In order of first set. Setting a new hash can reallocate the list, so don't hold references
    // to its entries across a set.
    const std::vector<Parameter>& parameters() const { return parameters_; }
    // Declares a parameter with its default (the controller's list).
    void AddParameter(std::string_view name, AnimatorParamType type, float value = 0) {
        Set(StringToHash(name), type, value, name);
    }

private:
    void Set(int hash, AnimatorParamType type, float value, std::string_view name) {
        for (auto& p : parameters_)
            if (p.hash == hash) {
                // The type from the first set stays. A name is filled in later if the entry was
                // made by bare hash.
                p.value = value;
                if (p.name.empty()) p.name = std::string(name);
                return;
            }
        parameters_.push_back({hash, std::string(name), type, value});
    }
    float Get(int hash) const {
        for (auto& p : parameters_)
            if (p.hash == hash) return p.value;
        // An unknown hash reads as false, 0 or unset, just like one set to zero.
        return 0;
    }
    std::vector<Parameter> parameters_;
};

}  // namespace dm
