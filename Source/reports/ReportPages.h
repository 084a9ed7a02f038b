#pragma once
// The report pages the page controller can make: each report page registers its class name (one of
// the report names of the page table) here, so that its menu item, its links and its buttons open it.
void InstallReportPages();
