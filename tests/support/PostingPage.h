#pragma once
// A page that tries every way a browser page can post a form field to a port:
// an image, a no-cors fetch, a form, and a fetch that may read the reply (with
// the till's token header when one is given). Each call takes the address, the
// field's name and its value; how the call ended lands in window.outcomes.

namespace test_support {

inline constexpr const char* kPostingPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
window.outcomes = [];
function finish(what) { outcomes.push(String(what)); }
function formBody(field, value) { return field + '=' + encodeURIComponent(value); }
function viaImage(url, field, value) {
  const image = new Image();
  image.onload = image.onerror = () => finish('image done');
  image.src = url + '?' + formBody(field, value);
}
function viaNoCorsFetch(url, field, value) {
  fetch(url, {method: 'POST', mode: 'no-cors', headers: {'Content-Type': 'application/x-www-form-urlencoded'},
              body: formBody(field, value)})
    .then(() => finish('fetch done'), () => finish('fetch failed'));
}
function viaForm(url, field, value) {
  const frame = document.createElement('iframe');
  frame.name = 'sink';
  document.body.appendChild(frame);
  frame.onload = () => finish('form done');
  const form = document.createElement('form');
  form.method = 'POST';
  form.action = url;
  form.target = 'sink';
  const input = document.createElement('input');
  input.name = field;
  input.value = value;
  form.appendChild(input);
  document.body.appendChild(form);
  form.submit();
}
function viaFetch(url, field, value, token) {
  const headers = {'Content-Type': 'application/x-www-form-urlencoded'};
  if (token) headers['X-Till-Token'] = token;
  fetch(url, {method: 'POST', headers: headers, body: formBody(field, value)})
    .then(reply => reply.text()).then(finish, () => finish('fetch failed'));
}
</script></body></html>)";

}  // namespace test_support
