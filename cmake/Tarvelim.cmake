# Shared build rules: warnings as errors, the source root as include root.
set(TARVELIM_AVISOS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers
                    -Wnon-virtual-dtor -Woverloaded-virtual -Wsuggest-override)

# tarvelim_biblioteca(NOME fontes... [LIBS libs...])
# A static library of one folder (or of one layer of a folder).
function(tarvelim_biblioteca NOME)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_library(${NOME} STATIC ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${NOME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${NOME} PRIVATE ${TARVELIM_AVISOS})
  target_compile_definitions(${NOME} PUBLIC TARVELIM_VERSAO="${PROJECT_VERSION}")
  if(ARG_LIBS)
    target_link_libraries(${NOME} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# tarvelim_programa(NOME fontes... [LIBS libs...])
function(tarvelim_programa NOME)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${NOME} ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${NOME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${NOME} PRIVATE ${TARVELIM_AVISOS})
  target_link_libraries(${NOME} PRIVATE ${ARG_LIBS})
endfunction()

# tarvelim_servidor_de_teste(FIXTURE)
# A running local backend as the CTest fixture FIXTURE: a fresh data folder at
# <build>/FIXTURE/dados, the base URL in <build>/FIXTURE/url; stopped when its tests are done.
function(tarvelim_servidor_de_teste FIXTURE)
  foreach(acao IN ITEMS iniciar parar)
    add_test(NAME ${FIXTURE}_${acao} COMMAND sh ${PROJECT_SOURCE_DIR}/tests/server/servidor.sh
      ${acao} $<TARGET_FILE:zuvi-local> ${PROJECT_BINARY_DIR}/${FIXTURE})
  endforeach()
  set_tests_properties(${FIXTURE}_iniciar PROPERTIES FIXTURES_SETUP ${FIXTURE} TIMEOUT 60)
  set_tests_properties(${FIXTURE}_parar PROPERTIES FIXTURES_CLEANUP ${FIXTURE} TIMEOUT 60)
endfunction()

# tarvelim_teste(NOME fontes... [LIBS libs...] [SERVIDOR [GLOBAL]])
# One QtTest executable, run by CTest on the offscreen platform with a fixed locale and a
# private HOME/XDG tree. SERVIDOR makes the test require a running local backend; the test
# then finds it through TARVELIM_SERVIDOR_ARQUIVO (a file with the base URL) and
# TARVELIM_SERVIDOR_CA. Such tests share one server (fixture zuvi_local) and run in parallel,
# each on tenants of its own. GLOBAL marks a test that changes what every tenant sees through
# the test control API (clock, token lifetime or expiry, scripted faults and delays, the
# request log, reset): it gets a server of its own (fixture zuvi_NOME), so it needs no lock
# and disturbs no other test.
function(tarvelim_teste NOME)
  cmake_parse_arguments(ARG "SERVIDOR;GLOBAL" "" "LIBS" ${ARGN})
  if(ARG_GLOBAL AND NOT ARG_SERVIDOR)
    message(FATAL_ERROR "tarvelim_teste(${NOME}): GLOBAL só vale com SERVIDOR")
  endif()
  set(alvo teste_${NOME})
  add_executable(${alvo} ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${alvo} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${alvo} PRIVATE ${TARVELIM_AVISOS})
  target_compile_definitions(${alvo} PRIVATE
    TARVELIM_DADOS_TESTE="${PROJECT_SOURCE_DIR}/tests/data"
    TARVELIM_BINARIOS="${PROJECT_BINARY_DIR}")
  target_link_libraries(${alvo} PRIVATE Qt6::Test ${ARG_LIBS})
  add_test(NAME ${NOME} COMMAND ${alvo})
  set(casa ${PROJECT_BINARY_DIR}/testes-casa/${NOME})
  file(MAKE_DIRECTORY ${casa})
  set(ambiente
    QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=America/Sao_Paulo
    HOME=${casa} XDG_CONFIG_HOME=${casa}/config XDG_CACHE_HOME=${casa}/cache
    XDG_DATA_HOME=${casa}/data XDG_RUNTIME_DIR=${casa}/run)
  if(ARG_SERVIDOR)
    if(ARG_GLOBAL)
      set(servidor zuvi_${NOME})
      tarvelim_servidor_de_teste(${servidor})
    else()
      set(servidor zuvi_local)
    endif()
    set(pasta ${PROJECT_BINARY_DIR}/${servidor})
    list(APPEND ambiente
      TARVELIM_SERVIDOR_ARQUIVO=${pasta}/url TARVELIM_SERVIDOR_CA=${pasta}/dados/ca.pem)
    set_tests_properties(${NOME} PROPERTIES FIXTURES_REQUIRED ${servidor})
    add_dependencies(${alvo} zuvi-local)
  endif()
  set_tests_properties(${NOME} PROPERTIES ENVIRONMENT "${ambiente}" TIMEOUT 300)
endfunction()
