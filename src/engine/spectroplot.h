// The spectrogram figures of a run: five passes (the source, the summed impulse responses, and
// the summed outputs at segment sizes 512, 256 and 1024), each drawn as an image of levels in
// dB relative to the strongest component in rows f0..f1 (figures 230, 240, 250, 260, 270) and,
// when plotspect is 1, as a mesh in the next figure number.
//
//   spectroplot(sig, impresp, outtotal, plotspect, Fs, lensig, f0, f1)
//
// f0 and f1 are row numbers of the image: 1 Hz apart at the rates 1024 to 32768, within 0.3 %
// of that at 44100 and 48000.
#pragma once

#include <array>

#include "platform/runtime/entry.h"
#include "platform/runtime/num_array.h"

namespace engine {

void spectroplot(const rt::NumArray& sig, const rt::NumArray& impresp, const rt::NumArray& outtotal,
                 const rt::NumArray& plotspect, const rt::NumArray& Fs, const rt::NumArray& lensig,
                 const rt::NumArray& f0, const rt::NumArray& f1);
// The same with the two rows of `outtotal` given apart, as a run keeps them.
void spectroplot(const rt::NumArray& sig, const rt::NumArray& impresp,
                 const std::array<rt::NumArray, 2>& outtotal, const rt::NumArray& plotspect,
                 const rt::NumArray& Fs, const rt::NumArray& lensig, const rt::NumArray& f0,
                 const rt::NumArray& f1);

extern const rt::Declaration spectroplotDeclaration;

}  // namespace engine
