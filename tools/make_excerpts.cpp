// Writes the four stored music excerpts into the folder given as the first argument: synthesized
// stand-ins of our own (a drum pattern, a bass line and two ensemble-like pieces), 16-bit stereo
// at 44100 Hz, a little longer than the frame counts the engine reads. A user may replace them
// with recordings under the same names.
//
// Everything is deterministic: the same files come out of every build.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

struct Stereo {
  std::vector<double> left, right;
  explicit Stereo(int64_t frames) : left(frames, 0.0), right(frames, 0.0) {}
  int64_t frames() const { return static_cast<int64_t>(left.size()); }
  // Adds a mono voice at `start` seconds, panned (-1 left .. 1 right).
  void add(const std::vector<double>& voice, double start, double pan, double gain) {
    const auto first = static_cast<int64_t>(start * kRate);
    const double l = gain * std::cos((pan + 1) * kPi / 4), r = gain * std::sin((pan + 1) * kPi / 4);
    for (size_t i = 0; i < voice.size(); ++i) {
      const int64_t k = first + static_cast<int64_t>(i);
      if (k < 0 || k >= frames()) continue;
      left[k] += l * voice[i];
      right[k] += r * voice[i];
    }
  }
};

// A small deterministic noise source (xorshift), uniform in [-1, 1).
class Noise {
 public:
  explicit Noise(uint64_t seed) : state_(seed) {}
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<double>(state_ >> 11) / 4503599627370496.0 - 1.0;
  }

 private:
  uint64_t state_;
};

std::vector<double> kick(double seconds) {
  std::vector<double> v(static_cast<size_t>(seconds * kRate));
  double phase = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = i / kRate;
    const double f = 48 + 110 * std::exp(-t * 30);  // pitch drop
    phase += 2 * kPi * f / kRate;
    v[i] = std::sin(phase) * std::exp(-t * 9) + 0.3 * std::exp(-t * 300) * std::sin(phase * 7);
  }
  return v;
}

std::vector<double> snare(double seconds, Noise& noise) {
  std::vector<double> v(static_cast<size_t>(seconds * kRate));
  double low = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = i / kRate;
    const double n = noise.next();
    low += 0.35 * (n - low);  // soften the noise a little
    v[i] = 0.7 * (n - 0.5 * low) * std::exp(-t * 18) +
           0.5 * std::sin(2 * kPi * 185 * t) * std::exp(-t * 25);
  }
  return v;
}

std::vector<double> hat(double seconds, Noise& noise) {
  std::vector<double> v(static_cast<size_t>(seconds * kRate));
  double previous = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = i / kRate;
    const double n = noise.next();
    v[i] = (n - previous) * 0.5 * std::exp(-t * 60);  // first difference: a high-pass
    previous = n;
  }
  return v;
}

// A plucked string (Karplus-Strong): a noise burst in a damped delay line.
std::vector<double> pluck(double frequency, double seconds, double damping, Noise& noise) {
  std::vector<double> v(static_cast<size_t>(seconds * kRate));
  const auto period = std::max<size_t>(2, static_cast<size_t>(kRate / frequency));
  std::vector<double> line(period);
  for (double& x : line) x = noise.next();
  size_t at = 0;
  for (double& out : v) {
    const size_t next = (at + 1) % period;
    const double y = damping * 0.5 * (line[at] + line[next]);
    out = line[at];
    line[at] = y;
    at = next;
  }
  return v;
}

// A tone of a few harmonics with an attack and a decay: piano-, organ- or string-like by its
// harmonic weights and envelope.
std::vector<double> tone(double frequency, double seconds, const std::vector<double>& harmonics,
                         double attack, double decay) {
  std::vector<double> v(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = i / kRate;
    double s = 0;
    for (size_t h = 0; h < harmonics.size(); ++h) {
      const double f = frequency * (h + 1);
      if (f < kRate / 2) s += harmonics[h] * std::sin(2 * kPi * f * t);
    }
    const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    const double release = std::min(1.0, (seconds - t) / 0.05);
    v[i] = s * rise * std::exp(-t * decay) * release;
  }
  return v;
}

double midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

void normalise(Stereo& s, double peak) {
  double largest = 1e-12;
  for (int64_t i = 0; i < s.frames(); ++i) {
    largest = std::max({largest, std::fabs(s.left[i]), std::fabs(s.right[i])});
  }
  for (int64_t i = 0; i < s.frames(); ++i) {
    s.left[i] *= peak / largest;
    s.right[i] *= peak / largest;
  }
}

Stereo drums(int64_t frames) {
  Stereo s(frames);
  Noise noise(0x5eed1);
  const double beat = 60.0 / 112;  // 112 beats per minute
  const std::vector<double> k = kick(0.45);
  for (int b = 0; b * beat < frames / kRate; ++b) {
    const double t = b * beat;
    const int inBar = b % 4;
    if (inBar == 0 || inBar == 2 || (b % 8 == 7)) s.add(k, t, 0.0, 0.9);
    if (inBar == 1 || inBar == 3) s.add(snare(0.3, noise), t, 0.1, 0.6);
    for (int e = 0; e < 2; ++e) s.add(hat(0.08, noise), t + e * beat / 2, 0.4, e ? 0.25 : 0.35);
    if (b % 16 == 15) {  // a fill
      for (int f = 0; f < 4; ++f) s.add(snare(0.2, noise), t + f * beat / 4, -0.3, 0.3 + 0.1 * f);
    }
  }
  normalise(s, 0.9);
  return s;
}

Stereo bass(int64_t frames) {
  Stereo s(frames);
  Noise noise(0xba55);
  const double beat = 60.0 / 96;
  const int line[] = {40, 40, 43, 45, 40, 47, 45, 43, 38, 38, 41, 43, 45, 43, 40, 38};
  for (int b = 0; b * beat / 2 < frames / kRate; ++b) {
    const int note = line[b % 16];
    s.add(pluck(midi(note), beat * 0.9, 0.996, noise), b * beat / 2, -0.1, 0.8);
  }
  normalise(s, 0.9);
  return s;
}

// Chords, a melody and soft percussion; `seed` and `root` make the two pieces differ.
Stereo ensemble(int64_t frames, uint64_t seed, int root, double bpm, bool pianoLike) {
  Stereo s(frames);
  Noise noise(seed);
  const double beat = 60.0 / bpm;
  const int progression[4][3] = {{0, 4, 7}, {-3, 0, 4}, {5, 9, 12}, {7, 11, 14}};
  const int melody[16] = {12, 14, 16, 19, 16, 14, 12, 11, 9, 11, 12, 14, 16, 14, 12, 7};
  const std::vector<double> pad = {1.0, 0.5, 0.33, 0.25, 0.2, 0.16};
  const std::vector<double> keys = {1.0, 0.6, 0.25, 0.15, 0.08};
  for (int bar = 0; bar * 4 * beat < frames / kRate; ++bar) {
    const double t = bar * 4 * beat;
    const auto& chord = progression[bar % 4];
    for (int v = 0; v < 3; ++v) {
      const double pan = -0.6 + 0.6 * v;
      if (pianoLike) {
        for (int a = 0; a < 4; ++a) {  // arpeggio
          s.add(tone(midi(root + chord[(v + a) % 3] + 12 * (a / 3)), beat * 1.5, keys, 0.005, 2.5),
                t + (a + v * 4) * beat / 3, pan, 0.25);
        }
      } else {
        s.add(tone(midi(root + chord[v]), 4 * beat, pad, 0.3, 0.2), t, pan, 0.22);
      }
    }
    s.add(pluck(midi(root - 12 + chord[0]), 4 * beat, 0.997, noise), t, 0.0, 0.5);
    for (int m = 0; m < 4; ++m) {
      const int note = root + 12 + melody[(bar * 4 + m) % 16];
      s.add(tone(midi(note), beat * 0.95, {1.0, 0.3, 0.1}, 0.02, 1.2), t + m * beat, 0.3, 0.3);
      s.add(hat(0.05, noise), t + m * beat + beat / 2, 0.5, 0.12);
    }
  }
  normalise(s, 0.85);
  return s;
}

bool write(const std::string& path, const Stereo& s) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(kRate);
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  std::vector<double> frames(static_cast<size_t>(s.frames()) * 2);
  for (int64_t i = 0; i < s.frames(); ++i) {
    frames[2 * i] = s.left[i];
    frames[2 * i + 1] = s.right[i];
  }
  const sf_count_t written = sf_writef_double(file, frames.data(), s.frames());
  sf_close(file);
  return written == s.frames();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_excerpts <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  // Each a second longer than the frames the engine reads (900159, 710000, 825000, 737580).
  const bool ok = write(folder + "/drum_solo.wav", drums(900159 + 44100)) &&
                  write(folder + "/bass_solo.wav", bass(710000 + 44100)) &&
                  write(folder + "/Haldor - One.wav", ensemble(825000 + 44100, 0x0e1, 57, 84, 0)) &&
                  write(folder + "/OV_stereo.wav", ensemble(737580 + 44100, 0x0e2, 62, 104, 1));
  return ok ? 0 : 1;
}
