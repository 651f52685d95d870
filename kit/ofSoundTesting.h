#pragma once
// Test seam: hear what the players play, without a sound card and without
// waiting. Call ofSoundUseLoopback before the first player loads a sound (the
// shared device opens on first use and stays for the whole program). From
// then on nothing mixes on its own: each ofSoundRenderLoopback call mixes the
// next `frames` sample frames of everything playing and returns them, so
// rendering is the clock. A one-shot effect that is 0.5 s long at 44100 Hz
// stops being playing after 22050 rendered frames, not after half a second.
//
//   ofSoundUseLoopback(44100);
//   ofSoundPlayer a, b;
//   a.loadSound("sfx/hit.mp3"); b.loadSound("sfx/coin.mp3");
//   a.play(); b.play();                       // both in one frame
//   std::vector<float> mix = ofSoundRenderLoopback(4410);  // next 0.1 s
//   // compare the mix with ofSoundRenderAlone-style expectations, or stop
//   // one player and render again to hear what the other contributed
//
// Output is stereo float, interleaved left/right, full scale 1.0, with no
// limiter and no dither, so levels compare exactly. A mono sound plays
// centred: the same in both channels.

#include <vector>

// False (with a console line) when the device is already open another way or
// the loopback cannot be opened. Calling it again with the same rate is fine.
bool ofSoundUseLoopback(int sampleRate);
// Empty unless the loopback is in use.
std::vector<float> ofSoundRenderLoopback(int frames);
