/* The binary interface between the programs and the libraries whose classes
 * they create by name ("LV1033.clsResources" and the like).
 *
 * A library exports one function, lv_get_class_object, which returns the
 * description of the class of the given name, or NULL when it serves no such
 * class. A class is a table of methods called by name; every method takes one
 * 32-bit argument by reference and answers a text through a sink.
 * Plain C so that a library built by another compiler still fits. */
#ifndef LUMIVAR_CLASS_OBJECT_ABI_H
#define LUMIVAR_CLASS_OBJECT_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LV_CLASS_ABI_VERSION 1u

/* Receives a method's text result (UTF-8, not NUL-terminated). */
typedef void (*lv_text_sink)(void* context, const char* text, size_t length);

typedef void (*lv_text_method)(int32_t* argument, lv_text_sink sink, void* context);

struct lv_method {
  const char* name;
  lv_text_method call;
};

struct lv_class {
  uint32_t abi_version;
  const char* class_name; /* full name, e.g. "LV1033.clsResources" */
  const struct lv_method* methods;
  size_t method_count;
};

typedef const struct lv_class* (*lv_get_class_object_fn)(const char* class_name);
#define LV_GET_CLASS_OBJECT_SYMBOL "lv_get_class_object"

#ifdef __cplusplus
}
#endif

#endif
