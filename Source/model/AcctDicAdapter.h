#pragma once
// The finance model's side of the lookup dictionaries (DicTable.h), which live in the store and know
// nothing of the model: the accounts and the holdings objects tell the dictionaries of the open book
// (DicTables) about every change they store, and the dictionaries reach the balance cache through
// these adapters. The adapters always forward to whatever DicTables and AcctObjBalance are current,
// so installing them once, before the first book opens, is enough; while no book is open they do
// nothing.
#include "StdAcct.h"
#include "TransObject.h"

// Installs the account link (SetAcctDicLink), the object link (SetTransObjectDicLink) and the
// balance-cache link of the dictionaries (SetDicBalanceCacheLink). Calling it again changes nothing.
void InstallDicAdapters();
// Removes what InstallDicAdapters installed (an account or object link that another installed since
// stays).
void RemoveDicAdapters();

// The adapters themselves, for tests that install one alone.
TAcctDicLink *AcctDicAdapter();
TTransObjectDicLink *TransObjectDicAdapter();
