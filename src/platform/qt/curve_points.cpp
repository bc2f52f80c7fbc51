#include "platform/qt/curve_points.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace qtfront {
namespace {

constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

// The x of point i: the given value, or the element number i + 1.
struct Abscissa {
  std::span<const double> x;
  double operator()(int64_t i) const {
    return x.empty() ? static_cast<double>(i + 1) : x[static_cast<size_t>(i)];
  }
};

bool drawable(double v, bool log) { return std::isfinite(v) && (!log || v > 0); }

// The first index in [0, n) whose x is not below `v` (or, with `strict`, above it).
int64_t firstIndex(const Abscissa& xAt, int64_t n, double v, bool strict) {
  int64_t lo = 0, hi = n;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    const double x = xAt(mid);
    if (strict ? x <= v : x < v) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

class Builder {
 public:
  explicit Builder(const Abscissa& xAt) : xAt_(&xAt) {}

  void point(int64_t i, double y) {
    out.x.push_back((*xAt_)(i));
    out.y.push_back(y);
  }
  // A gap at the x of point i; a gap right after another one adds nothing.
  void gap(int64_t i) {
    if (!out.y.empty() && std::isnan(out.y.back())) return;
    if (out.y.empty()) {
      // Nothing drawn yet: nothing to break, unless this part follows points drawn before it.
      if (!leadingGap) leadingGap = (*xAt_)(i);
      return;
    }
    out.x.push_back((*xAt_)(i));
    out.y.push_back(kGap);
  }

  // Appends a part that follows this one, as if its points had been given here.
  void append(const Builder& part) {
    if (part.leadingGap && !out.y.empty() && !std::isnan(out.y.back())) {
      out.x.push_back(*part.leadingGap);
      out.y.push_back(kGap);
    }
    if (out.y.empty() && !leadingGap) leadingGap = part.leadingGap;
    out.x.insert(out.x.end(), part.out.x.begin(), part.out.x.end());
    out.y.insert(out.y.end(), part.out.y.begin(), part.out.y.end());
  }

  CurvePoints out;
  std::optional<double> leadingGap;  // the x of the first gap met before any point

 private:
  const Abscissa* xAt_;
};

// The points of one pixel column: the first, smallest, largest and last drawable value, with
// the gaps before and after them.
struct Column {
  int64_t first = -1, last = -1, lowest = -1, highest = -1;
  int64_t leadingGap = -1, trailingGap = -1;

  void take(int64_t i, bool ok) {
    if (!ok) {
      if (first < 0) {
        if (leadingGap < 0) leadingGap = i;
      } else if (trailingGap < 0) {
        trailingGap = i;
      }
      return;
    }
    if (first < 0) {
      first = lowest = highest = i;
    }
    last = i;
    trailingGap = -1;  // a gap inside the column is covered by its vertical extent
  }
};

}  // namespace

bool isAscending(std::span<const double> x) {
  const auto n = static_cast<int64_t>(x.size());
  bool ascending = true;
  // Long curves are read on all cores: this runs on the program thread while windows wait.
#pragma omp parallel for schedule(static) reduction(&& : ascending) if (n > kCurvePartPoints)
  for (int64_t i = 0; i < n; ++i) {
    const auto k = static_cast<size_t>(i);
    ascending = ascending && std::isfinite(x[k]) && (k == 0 || x[k] >= x[k - 1]);
  }
  return ascending;
}

CurvePoints curvePointsForScreen(std::span<const double> x, std::span<const double> y,
                                 ShownAxis shownX, bool logY, int columns, int64_t partPoints) {
  const Abscissa xAt{x};
  const auto n = static_cast<int64_t>(y.size());
  Builder build(xAt);
  if (n == 0 || !(shownX.low < shownX.high)) return std::move(build.out);

  // The shown points and one more on each side; on a logarithmic axis only positive x.
  const int64_t drawableFrom = shownX.log ? firstIndex(xAt, n, 0.0, true) : 0;
  int64_t from = firstIndex(xAt, n, shownX.low, false);
  int64_t to = firstIndex(xAt, n, shownX.high, true);
  from = std::max(drawableFrom, from - 1);
  to = std::min(n, to + 1);
  if (from >= to) return std::move(build.out);

  const auto fits = [&](int64_t i) { return drawable(y[static_cast<size_t>(i)], logY); };
  columns = std::max(columns, 1);
  if (to - from <= 4 * static_cast<int64_t>(columns)) {
    for (int64_t i = from; i < to; ++i) {
      if (fits(i)) {
        build.point(i, y[static_cast<size_t>(i)]);
      } else {
        build.gap(i);
      }
    }
    return std::move(build.out);
  }

  const auto t = [&](double v) { return shownX.log ? std::log10(v) : v; };
  const double t0 = t(shownX.low);
  const double perColumn = columns / (t(shownX.high) - t0);
  const auto columnOf = [&](int64_t i) {
    const double c = std::floor((t(xAt(i)) - t0) * perColumn);
    return static_cast<int64_t>(std::clamp(c, -1.0, static_cast<double>(columns)));
  };

  // The columns from..to, with the points of each column reduced to at most four.
  const auto reduce = [&](Builder& build, int64_t first, int64_t end) {
    const auto emit = [&](const Column& c) {
      if (c.first < 0) {
        build.gap(c.leadingGap);
        return;
      }
      if (c.leadingGap >= 0) build.gap(c.leadingGap);
      int64_t picks[] = {c.first, c.lowest, c.highest, c.last};
      std::sort(std::begin(picks), std::end(picks));
      for (size_t k = 0; k < 4; ++k) {
        if (k == 0 || picks[k] != picks[k - 1])
          build.point(picks[k], y[static_cast<size_t>(picks[k])]);
      }
      if (c.trailingGap >= 0) build.gap(c.trailingGap);
    };
    Column column;
    int64_t current = columnOf(first);
    for (int64_t i = first; i < end; ++i) {
      const int64_t c = columnOf(i);
      if (c != current) {
        emit(column);
        column = Column{};
        current = c;
      }
      const double v = y[static_cast<size_t>(i)];
      const bool ok = drawable(v, logY);
      column.take(i, ok);
      if (ok) {
        if (v < y[static_cast<size_t>(column.lowest)]) column.lowest = i;
        if (v > y[static_cast<size_t>(column.highest)]) column.highest = i;
      }
    }
    emit(column);
  };

  // Long curves in parts of whole columns on all cores, joined in order: the same points as
  // one pass over them (a curve of a long source holds tens of millions of points, and this runs
  // on the program thread).
  const int64_t parts = std::clamp<int64_t>((to - from) / std::max<int64_t>(partPoints, 1), 1,
                                            std::min<int64_t>(4 * omp_get_max_threads(), columns));
  // Part k starts at the first point of its first column; columnOf grows with i.
  std::vector<int64_t> starts(static_cast<size_t>(parts + 1), to);
  starts[0] = from;
  for (int64_t k = 1; k < parts; ++k) {
    const int64_t column = columnOf(from) + (columnOf(to - 1) - columnOf(from) + 1) * k / parts;
    int64_t lo = starts[static_cast<size_t>(k - 1)], hi = to;
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (columnOf(mid) < column) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    starts[static_cast<size_t>(k)] = lo;
  }
  std::vector<Builder> pieces(static_cast<size_t>(parts), Builder(xAt));
#pragma omp parallel for schedule(static, 1) if (parts > 1)
  for (int64_t k = 0; k < parts; ++k) {
    const auto first = starts[static_cast<size_t>(k)], end = starts[static_cast<size_t>(k + 1)];
    // Built apart and moved in: the pieces' neighbouring headers share cache lines.
    Builder piece(xAt);
    if (first < end) reduce(piece, first, end);
    pieces[static_cast<size_t>(k)] = std::move(piece);
  }
  for (const Builder& piece : pieces) build.append(piece);
  return std::move(build.out);
}

CurvePoints allCurvePoints(std::span<const double> x, std::span<const double> y, bool logX,
                           bool logY) {
  const Abscissa xAt{x};
  Builder build(xAt);
  for (int64_t i = 0; i < static_cast<int64_t>(y.size()); ++i) {
    if (drawable(xAt(i), logX) && drawable(y[static_cast<size_t>(i)], logY)) {
      build.point(i, y[static_cast<size_t>(i)]);
    } else if (!build.out.y.empty() && !std::isnan(build.out.y.back())) {
      // The gap sits at the last drawn point: a NaN x would not be a place.
      build.out.x.push_back(build.out.x.back());
      build.out.y.push_back(kGap);
    }
  }
  return std::move(build.out);
}

}  // namespace qtfront
