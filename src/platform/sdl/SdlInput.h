#pragma once
// Translates SDL's input and window events into the engine's input calls, and keeps the game
// controllers that SDL opens for it. Mouse events that SDL makes up from touches, and touches made up
// from the mouse, are left out: each device feeds its own fingers.

#include <SDL.h>

#include <map>

namespace dm {

class Input;

class SdlInput {
public:
    explicit SdlInput(Input& input) : input_(input) {}
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Set before SDL starts its video: touches must not also arrive as mouse events, nor the mouse
    // as touches.
    static void ApplyHints();

    void HandleEvent(const SDL_Event& e);

private:
    Input& input_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
};

}  // namespace dm
