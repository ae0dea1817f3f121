// The contract check: every breach of the host contract by a module is recorded, said in one line
// on standard error and makes the run fail. The host library's files report what they see here.
#pragma once

#include "host_internal.h"

#include <string>

// The rules, in the order of the table in contract_check.cpp.
enum ContractRule {
    kRuleCallOutsideLoad,
    kRuleFilterTwice,
    kRuleFilterNotRegistered,
    kRuleLeftAfterUnload,
    kRuleReactorOnClosedDrawing,
    kRuleUnknownList,
    kRuleListNeverReleased,
    kRuleUnreadValue,
    kRuleSettingsNotRestored,
    kRuleSendNotToActiveDrawing,
    kRuleCallInFilter,
    kRuleFilterResult,
    kRuleFilterRecord,
};

// The loaded module whose image holds the address; 0 for the host library, the program and the
// tests, whose calls the contract does not bind.
HMODULE contractModuleAt(const void* address);
// A module's input-context reactor: its object or its class's table lies in the module.
HMODULE contractModuleOfReactor(AcEdInputContextReactor* reactor);
// Records the breach once for each rule, module and call, and says so on standard error.
void contractBreach(ContractRule rule, HMODULE module, const std::string& call);

// Every host operation a module can reach starts with CONTRACT_CALL("name"): the caller is found
// by the operation's own return address, which is why it is a macro. It checks that the module is
// between its messages 1 and 2 and that a filter calls only what a filter may, and gives the
// calling module (0 for the host, the program or a test).
HMODULE contractCall(void* returnAddress, const char* operation);
#define CONTRACT_CALL(operation) contractCall(__builtin_return_address(0), operation)

// A module's life: from just before its message 1 until its message 2 has returned.
void contractModuleStarts(HMODULE module);
// Its message 2 has returned: what it still holds is a breach, and from now on any call is one.
void contractModuleStops(HMODULE module);

// Calls a registered filter as the contract has it (it returns 0 and changes the record only by
// turning a key-down into a backspace character), with the calls it may make checked meanwhile.
void contractCallFilter(AcedFilterWinMsgFn filter, MSG* msg);

// System variables and input requests: contract_variables.cpp.
void contractVariableRead(HMODULE module, HostDocument* document, const char* name, short value);
void contractVariableSet(HMODULE module, HostDocument* document, const char* name, short value);
// The user (a script, a test, the host's own commands) set a variable: what a module puts back
// afterwards is no longer judged against what was there before.
void contractUserSetsVariable(HostDocument* document, const char* name);
void contractRequestBegins(HostDocument* document, HostRequest request);
// After the reactors have run the end half.
void contractRequestEnded(HostDocument* document, HostRequest request);
// A module's message 2 has returned: the drawings it changed while a request was open in them
// must have their values back.
void contractModuleLeftDrawings(HMODULE module);
void contractForgetDrawing(HostDocument* document);

// Result-buffer lists: result_buffers.cpp.
void contractModuleLeftLists(HMODULE module);
