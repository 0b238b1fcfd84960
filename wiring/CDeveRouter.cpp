/*
 * Sets up the router panel: name and ID labels hidden, kind tagged.
 */
#include "wiring/CDeveRouter.h"

CDeveRouter::CDeveRouter(QWidget* parent) : CDeveModule(parent) {
    setIdLbHiden(true);
    moduleKind = kModuleKind;
}
