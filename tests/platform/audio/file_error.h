// The text of the file error a reader or writer call ends with.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/runtime/error.h"

namespace audio_test {

// The message of the rt::Error `call` throws; a failed expectation when it throws none or throws
// an error of another kind.
inline std::string fileError(const std::function<void()>& call) {
  try {
    call();
  } catch (const rt::Error& error) {
    EXPECT_EQ(error.kind(), rt::ErrorKind::File) << error.what();
    return error.what();
  }
  ADD_FAILURE() << "no error";
  return "";
}

}  // namespace audio_test
