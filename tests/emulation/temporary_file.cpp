#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "pe_builder.h"

namespace zol::testing {

std::string writeTemporaryFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

}  // namespace zol::testing
