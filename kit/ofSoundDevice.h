#pragma once
// Inside the kit: the one sound device all players share. Opened on first
// use; closed by ofSoundCloseDevice, which the frame loop calls once the
// application is gone and the program's end calls in any case, so no quit
// leaves it open. A player still alive then (one held in a static, say) lets
// go of its sound first and goes on silently.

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

// Deletes every player's AL objects, then the context, then closes the
// device. The next use opens a device again.
void ofSoundCloseDevice();
// True while an OpenAL device (the default one or the loopback) is open.
bool ofSoundDeviceIsOpen();

// What holds AL objects on the shared device; known to it from construction
// to destruction.
class ofSoundDeviceUser {
public:
    // Deletes its AL objects; called just before the device closes.
    virtual void releaseDeviceObjects() = 0;

protected:
    ofSoundDeviceUser();
    virtual ~ofSoundDeviceUser();
    ofSoundDeviceUser(const ofSoundDeviceUser&) = delete;
    ofSoundDeviceUser& operator=(const ofSoundDeviceUser&) = delete;
};
