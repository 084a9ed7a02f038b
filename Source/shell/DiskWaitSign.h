#pragma once
// What the window shows while a write of the window's thread waits on the disk (the first save into a
// book just copied in, until the book is on the disk) or on another program that holds the book: the
// hourglass from the first tenth of a second; where the wait lasts and the window may run meanwhile,
// the progress window with how much of the book is on the disk, the window repainting.
void InstallDiskWaitSign();
// Takes the sign away (the data layer shows nothing of its waits).
void RemoveDiskWaitSign();
