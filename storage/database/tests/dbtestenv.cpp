// This folder's tests start the rig before the first test and stop it after the last.
#include <gtest/gtest.h>

#include "dbtestrig.h"

namespace {

class DbRigEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { dbRig(); }
  void TearDown() override { dbRigStop(); }
};

const ::testing::Environment *const gEnv = ::testing::AddGlobalTestEnvironment(new DbRigEnvironment);

}  // namespace
