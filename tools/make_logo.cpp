// Draws the program's logo (a resonance peak over a flat response, and the program's name) and
// writes it as a JPEG file to the path given as the first argument.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_logo <file.jpg>\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);

  const int width = 240, height = 120;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(18, 32, 58));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  // The level of a peaking section, Q 4 at 6 dB, over a logarithmic axis.
  QPainterPath curve;
  for (int x = 0; x <= width; ++x) {
    const double f = std::pow(10.0, 1.3 + 3.0 * x / width);  // 20 Hz to 20 kHz
    const double r = f / 1000.0, q = 4.0, g = 2.0;
    const double re = 1 - r * r, im = r / q;
    const double level = 20 * std::log10(std::hypot(re, g * im) / std::hypot(re, im));
    const double y = 78 - level * 7.0;
    if (x == 0) {
      curve.moveTo(x, y);
    } else {
      curve.lineTo(x, y);
    }
  }
  painter.setPen(QPen(QColor(90, 200, 255), 3));
  painter.drawPath(curve);
  painter.setPen(QPen(QColor(90, 110, 140), 1, Qt::DotLine));
  painter.drawLine(0, 78, width, 78);

  QFont font("Sans", 18, QFont::Bold);
  painter.setFont(font);
  painter.setPen(QColor(240, 240, 240));
  painter.drawText(QRect(0, 84, width, 34), Qt::AlignCenter, "tavrin2");
  painter.end();

  return image.save(QString::fromLocal8Bit(argv[1]), "JPG", 92) ? 0 : 1;
}
