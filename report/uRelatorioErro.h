#pragma once

#include "platform/uErro.h"

// A report failure meant for the user: a template that cannot be read, a file that cannot be
// written. Preparation errors are collected as lines instead (TRelatorio::Erros).
class ERelatorio : public EErro {
public:
    using EErro::EErro;
};
