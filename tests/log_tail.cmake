# log_tail(VAR LIMIT): keeps the last LIMIT characters of the text in VAR, for a failed run's
# message.
function(log_tail var limit)
  string(LENGTH "${${var}}" n)
  if(n GREATER limit)
    math(EXPR start "${n} - ${limit}")
    string(SUBSTRING "${${var}}" ${start} ${limit} tail)
    set(${var} "${tail}" PARENT_SCOPE)
  endif()
endfunction()
