/*
 * Turns a picture name into an opaque picture value. readPicture first resolves the name with
 * rt::findProgramFile, then passes it to the reader installed by setPictureReader. When no reader
 * is installed, it reads the file's raw bytes itself. The installed reader is one function-local
 * static that both entry points share.
 */
#include "platform/framework/picture_reader.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/error.h"
#include "platform/runtime/file_names.h"
#include "platform/runtime/program_files.h"

namespace fw {
namespace {

rt::NumArray readEncodedPicture(std::string_view name) {
  std::ifstream in(rt::hostPath(name), std::ios::binary);
  if (!in) {
    throw rt::Error(
        "Cannot read the picture \"" + std::string(name) + "\": the file is missing or unreadable.",
        rt::ErrorKind::File);
  }
  // The bytes are held by a shared pointer because NumArray::opaque takes ownership in that form.
  auto bytes = std::make_shared<std::vector<char>>(std::istreambuf_iterator<char>(in),
                                                   std::istreambuf_iterator<char>());
  if (bytes->empty()) {
    throw rt::Error("Cannot read the picture \"" + std::string(name) + "\": the file is empty.",
                    rt::ErrorKind::File);
  }
  return rt::NumArray::opaque(std::move(bytes), std::string(kEncodedPictureType));
}

PictureReader& installed() {
  static PictureReader reader;
  return reader;
}

}  // namespace

PictureReader setPictureReader(PictureReader reader) {
  // Passing nullptr stores an empty std::function, which makes readPicture use the headless
  // reader.
  PictureReader previous = std::move(installed());
  installed() = std::move(reader);
  return previous;
}

rt::NumArray readPicture(std::string_view name) {
  const std::string found = rt::findProgramFile(name);
  // An empty std::function tests false here.
  if (const PictureReader& reader = installed()) return reader(found);
  return readEncodedPicture(found);
}

}  // namespace fw
