#pragma once
// Test seam: hear what the players play, without a sound card and without
// waiting. Call ofSoundUseLoopback before the first player loads a sound (the
// shared device opens on first use and stays open until the kit closes it at
// the end of ofRunApp or of the program).
// From then on nothing mixes by itself: each ofSoundRenderLoopback call mixes
// the next `frames` sample frames of everything playing and returns them, so
// rendering is the clock. A one-shot of 0.2 s at 44100 Hz stops playing after
// 8820 rendered frames, however long that takes on the wall clock. A sound
// started between two renders starts sounding in the next one.
//
// Output: stereo float, interleaved left/right, full scale 1.0, no limiter and
// no dither, so levels compare exactly between renders. Stereo files map
// straight to left and right; a mono sound plays centred, the same in both.
//
// Checking that of two effects started in one frame only the second is heard:
//
//   ASSERT_TRUE(ofSoundUseLoopback(44100));         // in SetUp, before any load
//   scene.playSound("a.mp3");
//   scene.playSound("b.mp3");
//   std::vector<float> mix = ofSoundRenderLoopback(4410);   // the next 0.1 s
//
// then compare `mix` with a render of "b.mp3" played alone from a fresh start
// (the same samples, since mixing is deterministic), or look for a tone only
// "a.mp3" has. Under CTest each case runs in its own process; a suite run as
// one process shares the device, so stop or destroy what a case started.

#include <vector>

// False (with a console line) when the device is already open another way or
// the loopback cannot be opened. Calling it again with the same rate is fine.
bool ofSoundUseLoopback(int sampleRate);
// The next frames of the mix; empty unless the loopback is in use.
std::vector<float> ofSoundRenderLoopback(int frames);
