#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "recording_services.h"
#include "shell/form.h"
#include "support/cp932.h"
#include "support/temp_directory.h"

namespace plenvo::testing {

// Runs each test in a fresh directory, so the relative, upper-case paths the window composes
// name real files on any file system: the program in PROG, the drawings in DRAWINGS, the
// current drive C: showing DRAWINGS.
class FormInDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_.path());
    std::filesystem::create_directories("PROG");
    std::filesystem::create_directories("DRAWINGS");
    services_.programDirectory = P("PROG");
    services_.drives = {{P("C:"), P("DRAWINGS")}};
    services_.drive = P("C:");
    services_.directory = P("DRAWINGS");
    services_.fileListPath = P("DRAWINGS");
    services_.form = &form_;
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  TempDirectory directory_{"plenvo-form"};
  std::filesystem::path previous_;
  RecordingServices services_;
  Form1 form_{services_, Cp932()};
};

}  // namespace plenvo::testing
