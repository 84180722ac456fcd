#include "test_support.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zol::testing {

std::string programDirectory() {
  char path[4096] = {};
#if defined(_WIN32)
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path) - 1);
  std::string program(path, length);
  const auto slash = program.find_last_of("\\/");
#else
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  std::string program(path, length > 0 ? static_cast<size_t>(length) : 0);
  const auto slash = program.find_last_of('/');
#endif
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

std::string moduleDirectory() {
  const char* directory = std::getenv("ZOL_MODULE_DIRECTORY");
  if (directory == nullptr || *directory == '\0') return programDirectory();
  std::string folder = directory;
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

std::string modulePath(std::string_view name) { return moduleDirectory() + std::string(name) + ".sem"; }

const host::Library& library(std::string_view name) {
  static std::map<std::string, std::unique_ptr<host::Library>, std::less<>> loaded;
  const auto found = loaded.find(name);
  if (found != loaded.end()) return *found->second;
  std::string error;
  auto library = host::Library::load(modulePath(name), error);
  if (!library) throw std::runtime_error(error);
  return *loaded.emplace(std::string(name), std::move(library)).first->second;
}

ModuleAnswer moduleProperties(const host::Library& library, int32_t index) {
  const host::ModuleBuffer record(library, host::propertiesLayout(library.wordSize()).size);
  ModuleAnswer answer;
  answer.result = library.getModuleProperties(index, record.address());
  answer.fields = host::readProperties(library, record.address());
  const auto text = [&](host::Address address) { return address != 0 ? library.readText(address) : std::string(); };
  answer.name = text(answer.fields.name);
  answer.id = text(answer.fields.id);
  answer.about = text(answer.fields.about);
  return answer;
}

}  // namespace zol::testing
