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

# tarvelim_teste(NOME fontes... [LIBS libs...] [SERVIDOR])
# One QtTest executable, run by CTest on the offscreen platform with a fixed locale and a
# private HOME/XDG tree. SERVIDOR makes the test require the running local backend fixture;
# the test then finds it through TARVELIM_SERVIDOR_ARQUIVO (a file with the base URL) and
# TARVELIM_SERVIDOR_CA.
function(tarvelim_teste NOME)
  cmake_parse_arguments(ARG "SERVIDOR" "" "LIBS" ${ARGN})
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
    list(APPEND ambiente
      TARVELIM_SERVIDOR_ARQUIVO=${PROJECT_BINARY_DIR}/zuvi-teste/url
      TARVELIM_SERVIDOR_CA=${PROJECT_BINARY_DIR}/zuvi-teste/dados/ca.pem)
    set_tests_properties(${NOME} PROPERTIES FIXTURES_REQUIRED zuvi_local RESOURCE_LOCK zuvi_local)
    if(TARGET zuvi-local)
      add_dependencies(${alvo} zuvi-local)
    endif()
  endif()
  set_tests_properties(${NOME} PROPERTIES ENVIRONMENT "${ambiente}" TIMEOUT 300)
endfunction()
