// dsp/BlepStepTable.cpp: conversion of the step prototype into the oscillators' row layout.
#include "dsp/BlepStepTable.h"

#include "dsp/BlepPrototypes.h"

void BlepStepTable::build() {
    fillFrom(kBlepStepPrototype);
}
