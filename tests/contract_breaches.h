// Included by each in-process suite: a test during which a module broke the host contract fails,
// naming each breach, as a session with a breach fails.
#pragma once

#include "host_control.h"

#include <gtest/gtest.h>

#include <string>

class ContractBreachListener : public ::testing::EmptyTestEventListener {
    // Test ends reach the listeners last added first, so the failure is in before the test's
    // result is printed; the breaches the test's TearDown caused (an unload) are in it too.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::string breaches;
        for (int i = 0; i < hostContractBreaches(); ++i)
            breaches += std::string("\n  ") + hostContractBreach(i);
        if (!breaches.empty())
            ADD_FAILURE() << "a module broke the host contract:" << breaches;
        hostForgetContractBreaches();
    }
};

inline const bool contractBreachesFailTests =
    (::testing::UnitTest::GetInstance()->listeners().Append(new ContractBreachListener), true);
