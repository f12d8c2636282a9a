// An engine instance and a Basic thread made on it, as the host interface will make them.
#pragma once
#include <gtest/gtest.h>
#include "EngineObjects.h"

struct EngineFixture : ::testing::Test {
    zelInstanceCore* instance = nullptr;
    zelThreadCore* thread = nullptr;
    void SetUp() override {
        instance = zelInstanceCore::Create(2);
        ASSERT_NE(instance, nullptr);
        thread = zelThreadCore::Create(instance, 1);
        ASSERT_NE(thread, nullptr);
    }
    void TearDown() override {
        engine::SetCurrent(nullptr, nullptr);
        zelThreadCore::Destroy(thread);
        zelInstanceCore::Destroy(instance);
    }
};
