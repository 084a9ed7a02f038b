#pragma once
// The running plug-in's bank id (its GetPluginID): records of the result document default to it.
namespace plugid {

int Id();
void SetId(int Id);

} // namespace plugid
