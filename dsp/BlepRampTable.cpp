// dsp/BlepRampTable.cpp: conversion of the ramp prototype into the oscillators' row layout.
#include "dsp/BlepRampTable.h"

#include "dsp/BlepPrototypes.h"

void BlepRampTable::build() {
    fillFrom(kBlepRampPrototype);
}
