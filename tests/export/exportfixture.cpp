#include "exportfixture.h"

#include <unistd.h>
#include <zip.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

TFlyOSDRecord MakeRecord(int Index, int32_t Latitude, int32_t Longitude, int32_t Altitude) {
  TFlyOSDRecord r{};
  r.State = static_cast<uint8_t>(Index % 4);
  r.Latitude = Latitude + Index;
  r.Longitude = Longitude - Index;
  r.MSL_Altitude = Altitude + 10 * Index;
  r.Speed = static_cast<uint16_t>(125 + Index);
  r.Azimuth = static_cast<uint16_t>(3599 - Index);
  r.Hour = 9;
  r.Minute = 5;
  r.Second = static_cast<uint8_t>(3 + Index / 2);
  r.Temperature = static_cast<uint8_t>(Index % 2 ? 201 : 25);
  r.RotateSpeed = static_cast<uint16_t>(1000 + Index);
  r.SYSBatVol = static_cast<uint16_t>(126 - Index);
  r.SYSBatVideo = static_cast<uint16_t>(118);
  r.SYSBatCur = static_cast<uint16_t>(57 + Index);
  r.FlyMode = 2;
  return r;
}

TFlyLogHeader MakeHeader() {
  TFlyLogHeader h{};
  h.iSWVer = 112;
  h.iHWVer = 3;
  h.Year = 12;
  h.Month = 2;
  h.Day = 9;
  h.Hour = 16;
  h.Minute = 30;
  h.Second = 4;
  h.TimeZone = static_cast<int8_t>(0xFD);
  return h;
}

TTempDir::TTempDir() {
  static std::atomic<int> counter{0};
  FPath = fs::temp_directory_path() /
          ("ventorel-export-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(FPath);
  fs::create_directories(FPath);
}

TTempDir::~TTempDir() {
  std::error_code ignored;
  fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(FPath, ignored);
}

std::string ReadFile(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& Path, const std::string& Bytes) {
  std::ofstream(Path, std::ios::binary) << Bytes;
}

std::string ReadZipEntry(const fs::path& Archive, const std::string& Entry) {
  int error = 0;
  zip_t* zip = zip_open(Archive.c_str(), ZIP_RDONLY, &error);
  if (!zip) return {};
  std::string out;
  zip_stat_t info;
  if (zip_stat(zip, Entry.c_str(), 0, &info) == 0) {
    zip_file_t* file = zip_fopen(zip, Entry.c_str(), 0);
    if (file) {
      out.resize(info.size);
      const zip_int64_t got = zip_fread(file, out.data(), info.size);
      out.resize(got < 0 ? 0 : static_cast<size_t>(got));
      zip_fclose(file);
    }
  }
  zip_close(zip);
  return out;
}

int RunXmllint(const std::string& Arguments, const fs::path& File, std::string* Output) {
  if (std::system("command -v xmllint > /dev/null 2>&1") != 0) return -1;
  const std::string command = "xmllint " + Arguments + " '" + File.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  std::array<char, 4096> buffer;
  size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), got);
  const int status = ::pclose(pipe);
  if (Output) *Output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path SchemaDir() { return fs::path(VENTOREL_SOURCE_DIR).parent_path() / "shared" / "schemas"; }
