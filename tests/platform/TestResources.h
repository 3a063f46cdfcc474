#pragma once
// Test helpers: resources registered under a test instance for the duration of a test, and a clean
// headless user.

#include <gtest/gtest.h>

#include <string_view>

#include "afx/afxheadless.h"
#include "afx/afxwin.h"

// A handle that stands for a module of the test; never dereferenced.
inline HINSTANCE TestInstance(int n) { return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x7A000000 + n * 0x10000)); }

class ScopedTestResources {
 public:
  ScopedTestResources(HINSTANCE instance, std::string_view script) : m_instance(instance) {
    CString error;
    m_bRegistered = AfxRegisterResources(instance, "test.rc", script, {}, &error);
    EXPECT_TRUE(m_bRegistered) << error.GetString();
  }
  ~ScopedTestResources() { AfxUnregisterResources(m_instance); }
  ScopedTestResources(const ScopedTestResources&) = delete;
  ScopedTestResources& operator=(const ScopedTestResources&) = delete;
  HINSTANCE Instance() const { return m_instance; }

 private:
  HINSTANCE m_instance;
  bool m_bRegistered = false;
};

// Each test starts with empty queues and records, and leaves the resource handle as it found it.
class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest() : ui(AfxGetHeadlessBackend()), m_hSavedResources(AfxGetModuleState()->m_hCurrentResourceHandle) {
    ui.Reset();
  }
  ~HeadlessTest() override {
    ui.Reset();
    AfxGetModuleState()->m_hCurrentResourceHandle = m_hSavedResources;
  }
  CHeadlessBackend& ui;

 private:
  HINSTANCE m_hSavedResources;
};
