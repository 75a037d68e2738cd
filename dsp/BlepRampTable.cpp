// dsp/BlepRampTable.cpp: conversion of the ramp prototype into the oscillators' row layout.
#include "dsp/BlepRampTable.h"

void BlepRampTable::build() { fillBlepRows(kBlepRampPrototype, rows); }
