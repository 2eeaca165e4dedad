#include "ui/look/chrome.h"

#include "app/constants.h"
#include "platform/window_chrome.h"
#include "ui/look/images.h"
#include "ui/look/theme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace kelmarin {

quint32 colorref(const QString& color) {
  const auto rgb = _hex_rgb(color);
  return static_cast<quint32>(rgb[0]) | (static_cast<quint32>(rgb[1]) << 8) | (static_cast<quint32>(rgb[2]) << 16);
}

void apply_window_chrome(QWidget* win) {
  platform::WindowChrome& chrome = platform::window_chrome();
  if (!win || !chrome.supported()) return;
  try {
    // The frame belongs to the top-level window itself (winId creates it when needed).
    QWidget* top = win->window();
    const quintptr handle = static_cast<quintptr>(top->winId());
    const bool dark = is_dark();
    const qint32 flag = dark ? 1 : 0;
    if (chrome.set_attribute(handle, platform::DWMWA_USE_IMMERSIVE_DARK_MODE, flag) != 0)
      chrome.set_attribute(handle, platform::DWMWA_USE_IMMERSIVE_DARK_MODE_OLD, flag);
    const qint32 caption = static_cast<qint32>(colorref(BRAND("bg").pick(dark)));
    const qint32 text = static_cast<qint32>(colorref(BRAND("text").pick(dark)));
    const qint32 border = static_cast<qint32>(colorref(BRAND("border").pick(dark)));
    // Systems without these attributes refuse them; the title bar keeps its look then.
    chrome.set_attribute(handle, platform::DWMWA_CAPTION_COLOR, caption);
    chrome.set_attribute(handle, platform::DWMWA_TEXT_COLOR, text);
    chrome.set_attribute(handle, platform::DWMWA_BORDER_COLOR, border);
  } catch (...) {
    // Cosmetic: the title bar keeps the look it had.
  }
}

QString icon_file_path(const QString& temp_folder) {
  return QDir(temp_folder).filePath(QStringLiteral("kelmarin_") + APP_VERSION + QStringLiteral("_2.ico"));
}

QString ensure_icon_file(const QString& temp_folder) {
  const QString path = icon_file_path(temp_folder);
  if (QFileInfo::exists(path)) return path;
  const QByteArray bytes = QByteArray::fromBase64(ICON_ICO_B64().toLatin1());
  if (bytes.isEmpty()) return {};
  QSaveFile f(path);  // another start may race for it: only a whole file appears
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) return {};
  return path;
}

namespace {
// A window that was shown and then hidden has been closed: its pending steps are void.
bool closed(const QWidget* w) { return w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide); }

void arm_chrome(QWidget* win, int ms) {
  QPointer<QWidget> guard(win);
  // The window is the timer's context: destroying it cancels the step.
  QTimer::singleShot(ms, win, [guard] {
    if (guard && !closed(guard->window())) apply_window_chrome(guard);
  });
}
}  // namespace

void set_window_icon(QWidget* win, const QString& temp_folder) {
  if (!win) return;
  try {
    QIcon icon;
    bool ok = true;
    if (platform::window_chrome().supported()) {
      const QString folder = temp_folder.isEmpty() ? QDir::tempPath() : temp_folder;
      const QString path = ensure_icon_file(folder);
      QFile f(path);
      QList<QImage> images;
      if (!path.isEmpty() && f.open(QIODevice::ReadOnly)) images = ico_images(f.readAll());
      // A file of the icon's name that is no icon is left as it is, and the window goes
      // without an icon rather than with half of one.
      ok = !images.isEmpty();
      for (const QImage& img : images) icon.addPixmap(QPixmap::fromImage(img));
    }
    if (ok) {
      icon.addPixmap(photo(LOGO_64_B64()));
      icon.addPixmap(photo(LOGO_32_B64()));
      win->setWindowIcon(icon);
    }
  } catch (...) {
    // Cosmetic: the window keeps the icon it had.
  }
  arm_chrome(win, 10);
  arm_chrome(win, 300);
}

}  // namespace kelmarin
