#pragma once

// For the start-up and memory benchmark (bench/bInicio.cpp), off unless TARVELIM_BANCADA is
// set: each top-level window writes "janela LARGURAxALTURA" to standard output once it has been
// painted for the first time. With TARVELIM_BANCADA=entrar a line is read from standard input
// first, and when the first window appears it is typed into that window's focused field,
// followed by Enter (the login window, its code and user read from the settings).
// Needs the QApplication.
void PrepararSinalDeJanela();
