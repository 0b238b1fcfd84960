/*
 * Sets up the selector panel: labels hidden, kind tagged, line selector shown.
 */
#include "wiring/CDeveKzt.h"

CDeveKzt::CDeveKzt(QWidget* parent) : CDeveModule(parent) {
    setIdLbHiden(true);
    moduleKind = kModuleKind;
    setPortHidden(false);
}
