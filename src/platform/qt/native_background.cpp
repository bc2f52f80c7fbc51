#include "platform/qt/native_background.h"

#include <QGuiApplication>

#ifdef TAVRIN_X11_BACKGROUND
#include <xcb/xcb.h>
#endif

namespace qtfront {

void setNativeBackground(QWidget& window, const QColor& colour) {
#ifdef TAVRIN_X11_BACKGROUND
  if (!window.isWindow() || !window.testAttribute(Qt::WA_WState_Created)) return;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  // Qt's windows use the screen's 24-bit true-colour visual: a pixel is 0xRRGGBB. The request
  // goes out on Qt's own connection, so it reaches the server before the window is mapped.
  const QColor rgb = colour.toRgb();
  const uint32_t pixel = (static_cast<uint32_t>(rgb.red()) << 16) |
                         (static_cast<uint32_t>(rgb.green()) << 8) |
                         static_cast<uint32_t>(rgb.blue());
  xcb_change_window_attributes(x11->connection(), static_cast<xcb_window_t>(window.winId()),
                               XCB_CW_BACK_PIXEL, &pixel);
#else
  (void)window;
  (void)colour;
#endif
}

}  // namespace qtfront
