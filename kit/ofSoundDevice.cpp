#include "ofSoundDevice.h"

#include "ofSoundTesting.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <iostream>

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

// Leaked on purpose: see the header.
ofSoundDevice* sharedDevice = nullptr;
int loopbackRate = 0;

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
    if (!sharedDevice) sharedDevice = openDefaultDevice();
    return *sharedDevice;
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
    loopbackRate = sampleRate;
    return true;
}

std::vector<float> ofSoundRenderLoopback(int frames) {
    if (!sharedDevice || loopbackRate == 0 || frames <= 0) return {};
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    sharedDevice->render(out.data(), frames);
    return out;
}
