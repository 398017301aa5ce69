// A real temporary folder mapped as drive C:, the current directory inside it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_folder.h"
#include "win32_test_hooks.h"
#include "winnls.h"

class DriveC : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = std::filesystem::canonical(folder_.path());
        savedDirectory_ = std::filesystem::current_path();
        savedCodePage_ = GetACP();
        win32::testing::UseDriveMap("C=" + root_.string());
    }

    void TearDown() override {
        std::filesystem::current_path(savedDirectory_);
        win32::testing::UseDriveMap("");
        win32::testing::UseAnsiCodePage(savedCodePage_);
    }

    // Relative to drive C's folder; directories are made on the way.
    void MakeFile(const std::string& relative) {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    void MakeDirectory(const std::string& relative) { std::filesystem::create_directories(root_ / relative); }
    void EnterDirectory(const std::string& relative) { std::filesystem::current_path(root_ / relative); }

    const std::filesystem::path& Root() const { return root_; }

  private:
    const veldrin::testing::ScratchFolder folder_;
    std::filesystem::path root_;
    std::filesystem::path savedDirectory_;
    UINT savedCodePage_ = 0;
};
