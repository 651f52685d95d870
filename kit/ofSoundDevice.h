#pragma once
// Inside the kit: the one sound device all players share. Opened on first
// use and never closed, so a player destroyed during static destruction at
// program exit still finds its context valid.

class ofSoundDevice {
public:
    virtual ~ofSoundDevice() = default;
    // True when an OpenAL context is current and AL calls do something.
    virtual bool hasContext() const = 0;
    // Mixes the next frames into out (stereo float); false unless this is
    // the test loopback.
    virtual bool render(float* out, int frames);
};

ofSoundDevice& ofSoundSharedDevice();
