#pragma once
// Module-wide constants and tables, fixed for the life of the process.
#include <QString>
#include <QStringList>

#include <array>
#include <string_view>
#include <utility>

namespace kelmarin {

inline const QString APP_NAME = QStringLiteral("Kelmarin");
inline const QString APP_VERSION = QStringLiteral(KELMARIN_VERSION);
// Rights holder shown in the About window; set by whoever distributes the program.
inline const QString APP_AUTHOR = QStringLiteral("Kelmarin developers");
inline const QString APP_USER_MODEL_ID = QStringLiteral("Kelmarin.App");

inline const QString KEYRING_SERVICE = QStringLiteral("Kelmarin");
inline const QString LEGACY_KEYRING_SERVICE = QStringLiteral("Druvelkamp");
inline const QString LEGACY_DATA_FOLDER = QStringLiteral("C:\\Druvelkamp");

inline const QString DATA_FILE_NAME = QStringLiteral("kelmarin_data.json");
inline const QString LEGACY_DATA_FILE_NAME = QStringLiteral("sap_profiles.json");
inline const QString DEBUG_LOG_NAME = QStringLiteral("kelmarin_debug.log");
inline const QString DATA_DIR_ENV = QStringLiteral("KELMARIN_DATA_DIR");
inline const QString DATA_FOLDER_NAME = QStringLiteral("Kelmarin");

inline const QString KELMARIN_EXT = QStringLiteral(".kelmarin");
inline const QString PURGE_SECRETS_ARG = QStringLiteral("--purge-secrets");
inline constexpr int FILE_FORMAT_VERSION = 1;
inline const QString EULA_VERSION = QStringLiteral("1");
// Where the installer leaves the terms version it had the user accept (under HKCU).
inline const QString EULA_REGISTRY_KEY = QStringLiteral("Software\\Kelmarin");
inline const QString EULA_REGISTRY_VALUE = QStringLiteral("EulaAccepted");

inline const QStringList SPEC_KEYS = {"type", "host", "instance", "port", "group", "router", "conn_string"};
inline const QStringList VPN_KEYS = {"client", "url", "user", "group", "notes"};
inline const QStringList LINK_KEYS = {"type", "name", "url", "user"};
inline const QStringList LINK_TYPES = {"fiori", "web", "rdp", "file"};
inline const QStringList PW_MODE_KEYS = {"auto", "cmdline", "manual"};
inline const QStringList THEME_KEYS = {"dark", "light", "system"};
inline const QStringList DENSITY_KEYS = {"comfortable", "compact"};
inline const QStringList SAP_LANGUAGES = {"TR", "EN", "DE"};
inline const QStringList UI_LANGUAGES = {"tr", "en", "de"};
inline const QStringList PW_LENGTH_CHOICES = {"8", "10", "12", "15", "20", "24", "32"};
inline constexpr int PW_LENGTH_DEFAULT = 15;
inline constexpr int CLIPBOARD_CLEAR_SEC = 30;
inline constexpr int UPDATE_CHECK_HOURS = 24;
inline constexpr int HTTP_TIMEOUT = 8;
// Base address of the update server; the setting `update_url` replaces it.
inline const QString UPDATE_URL = QStringLiteral("https://kelmarin.example.com/download");

inline const QStringList VPN_CLIENTS_BASE = {"FortiClient",           "Cisco Secure Client (AnyConnect)",
                                             "GlobalProtect",         "Ivanti / Pulse Secure",
                                             "Check Point",           "OpenVPN",
                                             "SonicWall NetExtender", "Citrix",
                                             "Web / SSL portal"};

// Executable names that count as SAP GUI, lower case.
inline const QStringList SAP_PROCESSES = {"saplogon.exe", "sapgui.exe", "saplgpad.exe", "sapguiserver.exe"};

inline const QStringList SAPSHCUT_CANDIDATES = {"C:\\Program Files (x86)\\SAP\\FrontEnd\\SAPgui\\sapshcut.exe",
                                                "C:\\Program Files\\SAP\\FrontEnd\\SAPgui\\sapshcut.exe"};

// Folder keys join folder names with the unit separator; connections outside every
// folder belong to the pseudo folder NO_FOLDER.
inline const QChar FSEP = QChar(0x1F);
inline const QString NO_FOLDER = QStringLiteral("::other::");

inline const QStringList LEGAL_KINDS = {"eula", "privacy", "notices"};
inline QString legal_file_base(const QString& kind) {
  if (kind == QLatin1String("eula")) return QStringLiteral("EULA");
  if (kind == QLatin1String("privacy")) return QStringLiteral("PRIVACY");
  if (kind == QLatin1String("notices")) return QStringLiteral("THIRD_PARTY_NOTICES");
  return {};
}

inline QString ui_lang_name(const QString& code) {
  if (code == QLatin1String("tr")) return QStringLiteral("Türkçe");
  if (code == QLatin1String("de")) return QStringLiteral("Deutsch");
  if (code == QLatin1String("en")) return QStringLiteral("English");
  return {};
}

// A colour for the light and for the dark appearance, each "#rrggbb".
struct ColorPair {
  QString light;
  QString dark;
  const QString& pick(bool dark_mode) const { return dark_mode ? dark : light; }
  bool operator==(const ColorPair&) const = default;
};

struct BrandRole {
  std::string_view role;
  ColorPair colors;
};

// The brand palette, in its fixed role order.
const std::array<BrandRole, 26>& brand_roles();
// Colour pair of a palette role; throws std::out_of_range for a role it lacks.
const ColorPair& BRAND(std::string_view role);

struct MarkColor {
  QString name;
  QString swatch;
  ColorPair row_tint;
};
// The eight colour marks in display order with their swatches and row tints.
const std::array<MarkColor, 8>& mark_colors();
// Swatch of a mark name; empty for an unknown name.
QString mark_swatch(const QString& name);
// Row tint of a mark name; nullptr for an unknown name.
const ColorPair* row_tint(const QString& name);

}  // namespace kelmarin
