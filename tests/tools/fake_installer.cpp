// Test helper served as an update installer: writes the arguments it received, one a line,
// then the folder it runs in, to the file named by KELMARIN_FAKE_INSTALLER. It is started
// detached, so nothing reads its standard output. The standard library alone keeps it
// small enough to be downloaded quickly.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* record = std::getenv("KELMARIN_FAKE_INSTALLER");
  if (!record) return 2;
  const std::string part = std::string(record) + ".part";
  {
    std::ofstream out(part, std::ios::binary);
    for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
    out << std::filesystem::current_path().string() << '\n';
    if (!out) return 3;
  }
  // Renamed when whole, so a reader never sees half a record.
  return std::rename(part.c_str(), record) == 0 ? 0 : 4;
}
