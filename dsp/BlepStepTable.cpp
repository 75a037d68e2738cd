// dsp/BlepStepTable.cpp: conversion of the step prototype into the oscillators' row layout.
#include "dsp/BlepStepTable.h"

void BlepStepTable::build() { fillBlepRows(kBlepStepPrototype, rows); }
