#pragma once

#include "data/Failure.h"
#include "data/MoveData.h"

#include <gtest/gtest.h>

#include <string>

/// LoadLines(path) must fail with the file-open message naming the full path.
inline void ExpectFileOpenFailure(const std::string& path) {
    try {
        zelkomo::LoadLines(path);
        ADD_FAILURE() << "no FileOpenFailure";
    } catch (const zelkomo::FileOpenFailure& failure) {
        EXPECT_EQ(std::string(failure.what()), "ﾌｧｲﾙ " + path + " は開けません");
        EXPECT_EQ(failure.path(), path);
    }
}
