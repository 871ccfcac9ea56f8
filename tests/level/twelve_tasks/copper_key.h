#pragma once
// The twelfth row of the item record for the test house with twelve tasks: a copper key, used
// on a third padlock of the front door (level/carried_items.h says what each column is).
#define LH_MORE_CARRIED_ITEMS(X)                                                       \
  X(CopperKey, CopperKey, 25, CopperLock, 26, copperLock, CopperKeyLockOpen, kPadlock, \
    "MainEntrance")
