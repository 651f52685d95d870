/*
 * Decodes each sound file whole into one OpenAL buffer and source per player, which the shared
 * device knows as a device user so that the AL objects are deleted before the device closes. With
 * no context, or when the device refuses the buffer or source, the player stays loaded with its
 * length known, and getIsPlaying answers from the kit's elapsed-time clock. Loop and volume live
 * in Impl and are pushed to the source whenever there is one, so they outlast loads and are
 * applied again on each play.
 */
#include "ofSoundPlayer.h"

#include "ofSoundDecoder.h"
#include "ofSoundDevice.h"
#include "ofUtils.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <climits>
#include <iostream>

struct ofSoundPlayer::Impl : ofSoundDeviceUser {
    float volume = 1.0f;
    bool loop = false;
    bool loaded = false;
    ALuint buffer = 0;
    ALuint source = 0;  // 0: no device, or the device refused a source
    // Without a source the player still answers getIsPlaying as if it played,
    // on the kit's clock.
    long long lengthMillis = 0;
    bool silentPlaying = false;
    int silentStartMillis = 0;

    void applyGain() const {
        // Only the gain sent to AL is clamped: getVolume still returns a negative volume as it was
        // set.
        if (source) alSourcef(source, AL_GAIN, std::max(0.0f, volume));
    }
    void releaseDeviceObjects() override {
        if (source) {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
        }
        if (buffer) alDeleteBuffers(1, &buffer);
        // Zeroed so that once the device has closed, the player falls back to the silent path and
        // a later unload or destruction deletes nothing twice.
        source = buffer = 0;
    }
};

ofSoundPlayer::ofSoundPlayer() : impl_(new Impl()) {}

ofSoundPlayer::~ofSoundPlayer() { unloadSound(); }

bool ofSoundPlayer::loadSound(const std::string& path, bool /*stream*/) {
    // Every sound is decoded whole: the game's files are short enough, and a
    // whole buffer loops without a seam.
    unloadSound();
    ofDecodedSound sound;
    // OpenAL takes the byte size as an int.
    if (!ofDecodeSoundFile(path, sound) || sound.samples.size() > size_t(INT_MAX) / sizeof(short)) {
        std::cerr << "ofSoundPlayer: could not load \"" << path << "\"\n";
        return false;
    }
    Impl& p = *impl_;
    const size_t frames = sound.samples.size() / sound.channels;
    // Stereo samples are counted per frame. For example, 88200 samples in 2 channels at 44100 Hz
    // make 44100 frames, or 1000 ms; the long long keeps frames × 1000 from overflowing.
    p.lengthMillis = static_cast<long long>(frames) * 1000 / sound.sampleRate;
    p.loaded = true;

    // Without a context the sound still counts as loaded, so play and getIsPlaying take the silent
    // path.
    if (!ofSoundSharedDevice().hasContext()) return true;
    // Clears any earlier error so that the checks below see only the errors raised from here on.
    alGetError();
    alGenBuffers(1, &p.buffer);
    if (alGetError() != AL_NO_ERROR) {
        p.buffer = 0;
        return true;
    }
    alBufferData(p.buffer, sound.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 sound.samples.data(), static_cast<ALsizei>(sound.samples.size() * sizeof(short)),
                 sound.sampleRate);
    alGenSources(1, &p.source);
    // This reads the first error since the last check, so a failed alBufferData also lands here
    // and leaves the player silent.
    if (alGetError() != AL_NO_ERROR) {
        // Out of memory or sources: this player stays silent.
        if (p.source) alDeleteSources(1, &p.source);
        alDeleteBuffers(1, &p.buffer);
        p.source = p.buffer = 0;
        return true;
    }
    // Flat, unpanned playback: the listener never moves.
    alSourcei(p.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(p.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcei(p.source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcei(p.source, AL_BUFFER, static_cast<ALint>(p.buffer));
    // A loop set before the load is carried onto the new source.
    alSourcei(p.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    p.applyGain();
    return true;
}

void ofSoundPlayer::unloadSound() {
    Impl& p = *impl_;
    p.releaseDeviceObjects();
    p.loaded = false;
    p.silentPlaying = false;
    p.lengthMillis = 0;
}

void ofSoundPlayer::play() {
    Impl& p = *impl_;
    if (!p.loaded) return;
    if (p.source) {
        alSourceStop(p.source);
        alSourcei(p.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        p.applyGain();
        // The rewind after the stop makes every play start from the first sample, even when the
        // sound was already playing.
        alSourceRewind(p.source);
        alSourcePlay(p.source);
        return;
    }
    p.silentPlaying = true;
    p.silentStartMillis = ofGetElapsedTimeMillis();
}

void ofSoundPlayer::stop() {
    Impl& p = *impl_;
    if (p.source) alSourceStop(p.source);
    p.silentPlaying = false;
}

void ofSoundPlayer::setLoop(bool loop) {
    Impl& p = *impl_;
    p.loop = loop;
    if (p.source) alSourcei(p.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void ofSoundPlayer::setVolume(float volume) {
    impl_->volume = volume;
    impl_->applyGain();
}

float ofSoundPlayer::getVolume() const { return impl_->volume; }

bool ofSoundPlayer::getIsPlaying() const {
    const Impl& p = *impl_;
    if (p.source) {
        ALint state = AL_STOPPED;
        alGetSourcei(p.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    if (!p.silentPlaying) return false;
    // A silent looping sound counts as playing until stop; a 1000 ms one-shot reads false once
    // 1000 ms have passed since play.
    return p.loop || ofGetElapsedTimeMillis() - p.silentStartMillis < p.lengthMillis;
}

bool ofSoundPlayer::isLoaded() const { return impl_->loaded; }
