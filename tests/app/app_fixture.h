/*
 * Gives each test an engine of its own, rooted in a temporary folder named after the suite, the
 * test and the process id. SetUp wipes and recreates that folder before the engine is made.
 * TearDown deletes the engine while the folder still exists, then removes the folder. Tests write
 * input files with WriteFile and read the log back as lines with LogLines.
 */
#pragma once
// An engine whose program folder is a fresh temporary folder, with the log open there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/services/file_file.h"

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            ("karom_app_" + std::string(test->test_suite_name()) + "_" + test->name() + "_" +
             std::to_string(::getpid()));
    // Clears anything left behind by an earlier run that used the same name.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    engine_ = new KEXEngine();
    engine_->FileSystem->SetRoot(Root());
    engine_->Console->Open("console", true);
  }

  void TearDown() override {
    delete engine_;
    std::filesystem::remove_all(root_);
  }

  std::string Root() const { return root_.string() + "/"; }

  void WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream(root_ / name, std::ios::binary) << content;
  }

  std::vector<std::string> LogLines() const {
    std::ifstream file(root_ / "log.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
      // Strips a trailing CR, so a line ending in CR LF compares equal to the plain text.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  std::filesystem::path root_;
  KEXEngine* engine_ = nullptr;
};
