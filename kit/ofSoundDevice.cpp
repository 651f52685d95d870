#include "ofSoundDevice.h"

#include "ofSoundTesting.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <iostream>
#include <vector>

bool ofSoundDevice::render(float*, int) { return false; }

namespace {

// No sound card: every player keeps its state and stays silent.
class NoDevice : public ofSoundDevice {
public:
    bool hasContext() const override { return false; }
};

// A real device (or the loopback) with its one context made current.
class AlDevice : public ofSoundDevice {
public:
    AlDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
    ~AlDevice() override {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }
    bool hasContext() const override { return true; }

protected:
    ALCdevice* device_;
    ALCcontext* context_;
};

class LoopbackDevice : public AlDevice {
public:
    LoopbackDevice(ALCdevice* device, ALCcontext* context, LPALCRENDERSAMPLESSOFT renderSamples)
        : AlDevice(device, context), renderSamples_(renderSamples) {}
    bool render(float* out, int frames) override {
        renderSamples_(device_, out, frames);
        return true;
    }

private:
    LPALCRENDERSAMPLESSOFT renderSamples_;
};

ofSoundDevice* sharedDevice = nullptr;
bool sharedDeviceIsAl = false;
int loopbackRate = 0;

// Never freed, so a user destroyed at any point of the program's end can
// still leave it.
std::vector<ofSoundDeviceUser*>& users() {
    static auto* list = new std::vector<ofSoundDeviceUser*>();
    return *list;
}

// The program's end closes what is still open; players in statics destroyed
// later find their objects gone and touch nothing.
struct CloseAtExit {
    ~CloseAtExit() { ofSoundCloseDevice(); }
} closeAtExit;

// Makes the context current and sets what every device shares; null (with
// the device closed) when that fails.
ALCcontext* startContext(ALCdevice* device, const ALCint* attributes) {
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    // Sounds play flat: no distance attenuation.
    alDistanceModel(AL_NONE);
    return context;
}

ofSoundDevice* openDefaultDevice() {
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? startContext(device, nullptr) : nullptr;
    if (!context) {
        std::cerr << "ofSoundPlayer: no sound device; sound stays silent\n";
        return new NoDevice();
    }
    return new AlDevice(device, context);
}

}  // namespace

ofSoundDevice& ofSoundSharedDevice() {
    if (!sharedDevice) {
        sharedDevice = openDefaultDevice();
        sharedDeviceIsAl = sharedDevice->hasContext();
    }
    return *sharedDevice;
}

void ofSoundCloseDevice() {
    if (!sharedDevice) return;
    // Sources and buffers first: a context goes only once nothing is left in it.
    if (sharedDeviceIsAl)
        for (ofSoundDeviceUser* user : users()) user->releaseDeviceObjects();
    delete sharedDevice;
    sharedDevice = nullptr;
    sharedDeviceIsAl = false;
    loopbackRate = 0;
}

bool ofSoundDeviceIsOpen() { return sharedDeviceIsAl; }

ofSoundDeviceUser::ofSoundDeviceUser() { users().push_back(this); }

ofSoundDeviceUser::~ofSoundDeviceUser() {
    auto& list = users();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool ofSoundUseLoopback(int sampleRate) {
    if (sharedDevice) {
        if (loopbackRate == sampleRate) return true;
        std::cerr << "ofSoundUseLoopback: the sound device is already open\n";
        return false;
    }
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto isFormatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* device = nullptr;
    if (sampleRate > 0 && openLoopback && isFormatSupported && renderSamples)
        device = openLoopback(nullptr);
    if (device && !isFormatSupported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        device = nullptr;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, sampleRate,
                                 ALC_HRTF_SOFT, ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                                 0};
    ALCcontext* context = device ? startContext(device, attributes) : nullptr;
    if (!context) {
        std::cerr << "ofSoundUseLoopback: could not open a loopback device at " << sampleRate << " Hz\n";
        return false;
    }
    sharedDevice = new LoopbackDevice(device, context, renderSamples);
    sharedDeviceIsAl = true;
    loopbackRate = sampleRate;
    return true;
}

std::vector<float> ofSoundRenderLoopback(int frames) {
    if (!sharedDevice || loopbackRate == 0 || frames <= 0) return {};
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    sharedDevice->render(out.data(), frames);
    return out;
}
