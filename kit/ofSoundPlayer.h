#pragma once
// Plays one sound at a time: looping music or one-shot effects. All players
// share one device; without a device they keep their state and stay silent.

#include <memory>
#include <string>

class ofSoundPlayer {
public:
    ofSoundPlayer();
    ~ofSoundPlayer();
    ofSoundPlayer(const ofSoundPlayer&) = delete;
    ofSoundPlayer& operator=(const ofSoundPlayer&) = delete;

    // Stops and releases what the player held, then loads the file (path
    // relative to the data folder). A file that cannot be read leaves the
    // player without a sound and prints one console line. The file is always
    // decoded whole (stream is accepted and ignored), so a loop has no seam.
    bool loadSound(const std::string& path, bool stream = false);
    void unloadSound();
    // Stops what was playing and starts the sound from the beginning, at the
    // current volume and loop setting.
    void play();
    void stop();
    void setLoop(bool loop);
    // Takes effect at once on a playing sound; kept while nothing is loaded.
    void setVolume(float volume);
    float getVolume() const;
    bool getIsPlaying() const;
    bool isLoaded() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
