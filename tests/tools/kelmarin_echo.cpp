// Test helper: prints, as one JSON object on standard output, the arguments it received
// (as the program itself reads them) and the value of the variable KELMARIN_ECHO.
#include "platform/system.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char** argv) {
  using namespace kelmarin;
  QJsonArray args;
  for (const QString& a : platform::command_line_arguments(argc, argv)) args.append(a);
  QJsonObject out{{"args", args}};
  if (auto v = platform::environment_variable(QStringLiteral("KELMARIN_ECHO"))) out.insert("env", *v);
  const QByteArray bytes = QJsonDocument(out).toJson(QJsonDocument::Compact);
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  return 0;
}
