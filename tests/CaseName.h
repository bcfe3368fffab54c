#pragma once
// Parameterised tests take their cases from tables of structs with a short `name`, and are named
// after it (CTest shows Content/FieldKinds.ValueFromFileReachesTheField/Int):
//
//   INSTANTIATE_TEST_SUITE_P(Content, FieldKinds, ::testing::ValuesIn(kFieldCases), dmtest::CaseName{});
//
// A name holds only letters, digits and underscores, and is unique in its table.

#include <gtest/gtest.h>

#include <string>

namespace dmtest {

struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace dmtest
